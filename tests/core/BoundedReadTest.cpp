// Reading a device up to a limit: files, and named pipes whose size reads 0.
#include "core/BoundedRead.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

// Each case puts a fresh file or pipe at the same path, reads it with the limit and expects either
// the full content or no value.
TEST(BoundedRead, StopsAtTheLimitWhateverTheDeviceSays)
{
    QTemporaryDir dir;
    struct Case {
        const char *name;
        bool pipe;
        qint64 bytes;
        qint64 limit;
        bool accepted;
    } cases[] = {
        {"file under the limit", false, 1000, 4096, true},
        {"file of exactly the limit", false, 4096, 4096, true},
        {"file one byte over", false, 4097, 4096, false},
        {"empty file", false, 0, 4096, true},
        {"pipe under the limit", true, 3 * 1024 * 1024, 4 * 1024 * 1024, true},
        // The writer would go on for 64 MB; the reader stops after the limit.
        {"endless pipe", true, 64 * 1024 * 1024, 4 * 1024 * 1024 + 5, false},
    };
    for (const Case &c : cases) {
        const QString path = dir.filePath(QStringLiteral("input.txt"));
        // The path is shared by the cases, and mkfifo fails when the name already exists.
        QFile::remove(path);
        QProcess writer;
        if (c.pipe) {
            ASSERT_EQ(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
            writer.start(QStringLiteral("sh"),
                         {"-c", QStringLiteral("head -c %1 /dev/zero > '%2'").arg(c.bytes).arg(path)});
        } else {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(c.bytes, 'x'));
        }
        QFile input(path);
        // Opening a pipe for reading blocks until the shell's redirection opens the writing end,
        // so the writer has to be started before this.
        ASSERT_TRUE(input.open(QIODevice::ReadOnly)) << c.name;
        const std::optional<QByteArray> read = readAtMost(input, c.limit);
        // Close before waiting: in the endless case head still has data to write and ends only
        // when its write fails for want of a reader. The other way round, waitForFinished would
        // sit out its 30 second default.
        input.close();
        writer.waitForFinished();
        EXPECT_EQ(read.has_value(), c.accepted) << c.name;
        if (read) {
            EXPECT_EQ(read->size(), c.bytes) << c.name;
        }
    }
}
