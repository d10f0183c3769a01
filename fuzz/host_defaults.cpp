// host-defaults.json: whatever the file holds, every stored output-window value reads as a
// value or none, never a crash; a display ID read is a real one (never 0), and a frame text that
// reads gives finite numbers.
#include "driver/FuzzInput.h"
#include "driver/QuietLogs.h"
#include "host/PrompterWindowPreferences.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("host-defaults.json"));
    for (const QString &name : QDir(folder.path()).entryList(QDir::Files | QDir::Hidden))
        QFile::remove(folder.filePath(name));
    const QByteArray bytes = fuzzBytes(data, size);
    {
        QFile file(path);
        fuzzCheck(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    const PrompterWindowPreferences preferences(std::make_shared<PreferencesStore>(path));
    if (const std::optional<QRectF> frame = preferences.floatingFrame()) {
        for (const double value : {frame->x(), frame->y(), frame->width(), frame->height()})
            fuzzCheck(std::isfinite(value));
    }
    preferences.lastMode();
    preferences.lastDisplayName();
    if (const std::optional<quint32> display = preferences.lastFloatingDisplayID())
        fuzzCheck(*display != 0);
    preferences.lastDesktopsBehavior();
    preferences.lastBodyPassthrough();
    // The frame text alone, as the main window reads its own.
    const QRectF frame = PrompterWindowPreferences::rectFromText(QString::fromUtf8(bytes));
    for (const double value : {frame.x(), frame.y(), frame.width(), frame.height()})
        fuzzCheck(std::isfinite(value));
    return 0;
}
