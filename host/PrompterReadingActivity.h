#pragma once
// Holds an activity while the prompter is listening and the output window is shown. Linux has
// no counterpart of a process activity; the default begin and end write a debug line, and
// keeping the screen awake is the prompting session's business.
#include <QVariant>
#include <functional>
#include <optional>

class PrompterReadingActivity
{
public:
    using Begin = std::function<QVariant()>;
    using End = std::function<void(const QVariant &token)>;

    explicit PrompterReadingActivity(Begin begin = {}, End end = {});
    ~PrompterReadingActivity();
    PrompterReadingActivity(const PrompterReadingActivity &) = delete;
    PrompterReadingActivity &operator=(const PrompterReadingActivity &) = delete;

    // Begins when listening with the output open, ends when either stops.
    void reconcile();
    void updateListening(bool listening);
    // Output gone: not open, and a held token is ended whatever isListening says.
    void endForClosedOutput();

    bool isListening = false;
    bool isOutputOpen = false;
    std::optional<QVariant> token;

private:
    Begin m_begin;
    End m_end;
};
