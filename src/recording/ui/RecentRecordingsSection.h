#pragma once
// The recent recordings: one row a recording (title, date and save state, location), paged by
// 20 as the list scrolls, with opening, exporting and retrying the photo-library save. The
// section has its own message area, so that its messages show inside it.
#include "core/Providers.h"
#include "library/RecentRecording.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class MessageArea;
class QLabel;
class QProgressBar;
class QScrollArea;
class QVBoxLayout;
class RecentRecordingsService;

// The outcome of opening a file in its default application.
struct FileOpenResult {
    // "done" or "error".
    QString kind;
    QString message;
};

// Opens a local file with the system's default application; may throw.
using RecordingFileOpener = std::function<FileOpenResult(const QString &path)>;
// QDesktopServices by default; tests put their own in its place.
extern const Provider<RecordingFileOpener> recordingFileOpenerProvider;

// "62:05": whole minutes held to 0..599, then the remaining seconds.
QString recordingDurationText(qint64 durationSeconds);
// quality and duration joined by " · ", or the date when neither is known.
QString recordingRowTitle(const RecentRecording &recording);

class RecentRecordingsSection : public QWidget
{
    Q_OBJECT
public:
    static constexpr int pageSize = 20;
    static constexpr int loadMoreDistance = 240;

    explicit RecentRecordingsSection(ProviderContainer &container, QWidget *parent = nullptr);
    ~RecentRecordingsSection() override;

    int visibleCount() const { return m_visibleCount; }
    bool isBusy() const { return m_busy; }
    QScrollArea *scrollArea() const { return m_scroll; }
    MessageArea *messageArea() const { return m_messages; }
    // The row widgets built, in list order.
    QList<QWidget *> rows() const;
    bool hasProgressRow() const { return m_progressRow != nullptr; }

    void openRecording(const RecentRecording &recording);
    void exportRecording(const RecentRecording &recording);
    void retrySaveToGallery(const RecentRecording &recording);
    void showRecordingSnack(const QString &text);

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void setRecordings(const QList<RecentRecording> &recordings);
    void rebuildRows();
    void loadMoreIfNearEnd();
    void setBusy(bool busy);
    void retranslate();
    QString openFailureText() const;

    ProviderContainer &m_container;
    std::shared_ptr<RecentRecordingsService> m_service;
    ProviderSubscription m_subscription;
    QList<RecentRecording> m_recordings;
    int m_visibleCount = pageSize;
    bool m_busy = false;
    bool m_channelEnsured = false;

    MessageArea *m_messages = nullptr;
    QWidget *m_emptyView = nullptr;
    QLabel *m_emptyLabel = nullptr;
    QWidget *m_listView = nullptr;
    QLabel *m_title = nullptr;
    QProgressBar *m_busyBar = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_rowsHost = nullptr;
    QVBoxLayout *m_rowsLayout = nullptr;
    QList<QWidget *> m_rows;
    QWidget *m_progressRow = nullptr;
};

// The full page the settings screen opens: the section under a title bar with a back button.
class RecentRecordingsPage : public QWidget
{
    Q_OBJECT
public:
    explicit RecentRecordingsPage(ProviderContainer &container, QWidget *parent = nullptr);
    RecentRecordingsSection *section() const { return m_section; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();
    RecentRecordingsSection *m_section = nullptr;
    QLabel *m_heading = nullptr;
    class QToolButton *m_back = nullptr;
};
