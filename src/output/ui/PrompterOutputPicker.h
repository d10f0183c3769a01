#pragma once
// The output picker dialog: where the prompter output goes (free-floating window or an external
// display), closing it, how the floating window behaves across desktops and full-screen apps,
// and click-through of the text body. Rows are found by their objectName keys.
#include "output/OutputPickerState.h"

#include <QDialog>

class QScrollArea;
class QVBoxLayout;

class PrompterOutputPicker : public QDialog
{
    Q_OBJECT
public:
    static constexpr int contentWidth = 420;

    explicit PrompterOutputPicker(PrompterOutputPickerConfig config, QWidget *parent = nullptr);

    OutputPickerState &state() { return *m_state; }
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void rebuild();
    QWidget *addRow(const QString &key, const QString &icon, const QString &title, const QString &subtitle,
                    bool enabled, std::function<void()> onTap, QWidget *trailing = nullptr, bool bold = false,
                    const QString &accessibleState = QString());

    OutputPickerState *m_state;
    QScrollArea *m_scroll;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_rows = nullptr;
};
