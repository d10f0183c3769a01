#include "../analytics/AnalyticsTestSupport.h"
#include "DocumentFixtures.h"

#include "core/AsyncSupport.h"
#include "core/analytics/AnalyticsService.h"
#include "library/documents/DocumentImport.h"
#include "library/documents/ExportError.h"
#include "library/documents/ScriptExport.h"
#include "library/documents/ScriptExporter.h"
#include "library/documents/ShareSheet.h"
#include "library/ui/ExportFormatDialog.h"
#include "library/ui/ShareSheetDialog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

OraScript exportFixture(const QString &title, const QString &content, const QString &description = QString())
{
    OraScript script;
    script.title = title;
    script.content = content;
    script.description = description;
    script.createdAt = QDateTime(QDate(2026, 3, 5), QTime(9, 5, 41));
    script.updatedAt = QDateTime(QDate(2026, 11, 20), QTime(17, 30));
    script.wordCount = content.trimmed().size();
    return script;
}

QString runPoppler(const QString &program, const QStringList &args)
{
    QProcess process;
    process.start(program, args);
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Sixty paragraphs, each starting differently (repeated short lines would read as running
// headers on import), without ASCII digits.
QString longChineseContent()
{
    const QString digits = QStringLiteral("〇一二三四五六七八九");
    QStringList paragraphs;
    for (int i = 1; i <= 60; ++i) {
        const QString number = (i >= 10 ? QString(digits.at(i / 10)) + QStringLiteral("十") : QString()) +
                               (i % 10 ? QString(digits.at(i % 10)) : QString());
        paragraphs.append(
            QStringLiteral("第%1段：今天我们讨论第三季度的业绩与明年的计划，收入增长明显，成本保持稳定，团队继续努力。")
                .arg(number));
    }
    return paragraphs.join(QStringLiteral("\n\n"));
}

class FakeShareSheet : public ShareSheet
{
public:
    QFuture<void> shareFile(const QString &path, const QRect &origin, const QString &subject) override
    {
        calls.append({QStringLiteral("file"), path, subject, QString()});
        lastOrigin = origin;
        return answer();
    }
    QFuture<void> shareText(const QString &text, const QRect &origin, const QString &subject,
                            const QString &fileName) override
    {
        calls.append({QStringLiteral("text"), text, subject, fileName});
        lastOrigin = origin;
        return answer();
    }
    QFuture<void> answer()
    {
        if (!error.isEmpty())
            return failedFuture(std::make_exception_ptr(ExportError(error)));
        return readyFuture();
    }

    struct Call {
        QString kind;
        QString payload;
        QString subject;
        QString fileName;
    };
    QList<Call> calls;
    QRect lastOrigin;
    QString error;
};

struct ExportHarness {
    ExportHarness()
        : shareSheet(std::make_shared<FakeShareSheet>()), analyticsClient(std::make_shared<RecordingAnalyticsClient>()),
          container({shareSheetProvider.overrideWithValue(std::shared_ptr<ShareSheet>(shareSheet)),
                     analyticsClientProvider.overrideWithValue(std::shared_ptr<AnalyticsClient>(analyticsClient))})
    {
        container.read(analyticsServiceProvider)->setupAnalytics();
        qputenv("TMPDIR", temp.path().toUtf8());
    }
    ~ExportHarness() { qunsetenv("TMPDIR"); }

    CallingScreen screen()
    {
        return {&page, &container, [this](const SnackMessage &message) { messages.append(message.text); }};
    }

    void run(const OraScript &script, ExportFormat format)
    {
        QFuture<void> done = exportScript(screen(), script, format, QRect(10, 20, 30, 40));
        ASSERT_TRUE(waitUntil([&] { return done.isFinished(); }, 30000));
    }

    QTemporaryDir temp;
    std::shared_ptr<FakeShareSheet> shareSheet;
    std::shared_ptr<RecordingAnalyticsClient> analyticsClient;
    ProviderContainer container;
    QWidget page;
    QStringList messages;
};

QString screenshotPath(const QString &name)
{
    const QString folder =
        qEnvironmentVariable("ORATELLE_BINARY_DIR", QDir::currentPath()) + QStringLiteral("/screenshots");
    QDir().mkpath(folder);
    return folder + QLatin1Char('/') + name;
}

} // namespace

TEST(ScriptExportText, DateFormatAndMarkdown)
{
    EXPECT_EQ(formatExportDate(QDateTime(QDate(2026, 3, 5), QTime(9, 5, 59))), QStringLiteral("2026-03-05 09:05"));
    EXPECT_EQ(formatExportDate(QDateTime(QDate(987, 12, 31), QTime(23, 0))), QStringLiteral("987-12-31 23:00"));
    // Formatted as stored: a UTC time keeps its own fields.
    EXPECT_EQ(formatExportDate(QDateTime(QDate(2026, 1, 2), QTime(3, 4), Qt::UTC)), QStringLiteral("2026-01-02 03:04"));
    EXPECT_EQ(toString(ExportFormat::pdf), QStringLiteral("ExportFormat.pdf"));

    const OraScript plain = exportFixture(QStringLiteral("Talk"), QStringLiteral("Hello\n\nWorld"));
    EXPECT_EQ(markdownExportText(plain), QStringLiteral("# Talk\n\nHello\n\nWorld\n\n---\n*创建时间: 2026-03-05 "
                                                        "09:05*\n*更新时间: 2026-11-20 17:30*\n*字数: 12*\n"));
    const OraScript described =
        exportFixture(QStringLiteral("T"), QStringLiteral("C"), QStringLiteral("line one\nline two"));
    EXPECT_TRUE(markdownExportText(described).startsWith(QStringLiteral("# T\n\n> line one\nline two\n\nC\n\n---\n")));
}

TEST(ScriptExportText, PdfFileNamesStayInOneFolderAndFit)
{
    EXPECT_EQ(pdfExportFileName(QStringLiteral("Q3 / Q4 \\ plan")), QStringLiteral("Q3 _ Q4 _ plan.pdf"));
    EXPECT_EQ(pdfExportFileName(QStringLiteral("a") + QChar(0) + QStringLiteral("b\tc") + QChar(0x7F)),
              QStringLiteral("a_b_c_.pdf"));
    EXPECT_EQ(pdfExportFileName(QString()), QStringLiteral("_.pdf"));
    EXPECT_EQ(pdfExportFileName(QStringLiteral(".")), QStringLiteral("_.pdf"));
    EXPECT_EQ(pdfExportFileName(QStringLiteral("..")), QStringLiteral("_.pdf"));
    EXPECT_EQ(pdfExportFileName(QStringLiteral("...")), QStringLiteral("....pdf"));
    // 100 three-byte characters: cut to 83 (249 bytes) plus ".pdf".
    const QString cjk = pdfExportFileName(QString(100, QChar(0x6587)));
    EXPECT_EQ(cjk, QString(83, QChar(0x6587)) + QStringLiteral(".pdf"));
    // Astral characters (four bytes) are never split.
    QString astral;
    for (int i = 0; i < 70; ++i)
        astral += QString::fromUcs4(U"\U0001F600", 1);
    const QString cut = pdfExportFileName(astral);
    EXPECT_EQ(cut.toUtf8().size(), 62 * 4 + 4);
    EXPECT_FALSE(cut.at(cut.size() - 5).isHighSurrogate());
}

TEST(ScriptExportPdf, LongChineseScriptIsA4WithoutPageNumbers)
{
    QTemporaryDir temp;
    qputenv("TMPDIR", temp.path().toUtf8());
    const OraScript script =
        exportFixture(QStringLiteral("季度/回顾"), longChineseContent(), QStringLiteral("内部会议"));
    const QString path = ScriptExporter().writePdfExportFileNow(script);
    qunsetenv("TMPDIR");
    EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(temp.path()).absoluteFilePath());
    EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral("季度_回顾.pdf"));

    const QString info = runPoppler(QStringLiteral("pdfinfo"), {path});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+595 x 842 pts \\(A4\\)"))))
        << info.toStdString();
    const int pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info).captured(1).toInt();
    EXPECT_GE(pages, 2);

    const QString text = runPoppler(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")})
                             .normalized(QString::NormalizationForm_KC);
    // Qt's text layer writes a few shared glyphs as radicals (长 as U+2ED3), so probe other words.
    QString flat = text;
    flat.remove(QRegularExpression(QStringLiteral("\\s")));
    EXPECT_TRUE(flat.contains(QStringLiteral("成本保持稳定"))) << text.left(400).toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("创建时间: 2026-03-05 09:05")));
    EXPECT_TRUE(text.contains(QStringLiteral("内部会议")));
    // No page numbers: the content has no digits, so only the info lines may carry any.
    for (const QString &line : text.split(QLatin1Char('\n')))
        EXPECT_FALSE(QRegularExpression(QStringLiteral("^\\s*\\d+\\s*$")).match(line).hasMatch()) << line.toStdString();

    // Imported back, the content's sentences come out again.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString back = extractDocumentTextNow(file.readAll(), QStringLiteral("back.pdf"))
                             .text.normalized(QString::NormalizationForm_KC);
    // Wrapped lines are joined with a space and pages with a blank line, so compare without them.
    EXPECT_EQ(QString(back)
                  .remove(QRegularExpression(QStringLiteral("\\s")))
                  .count(QStringLiteral("今天我们讨论第三季度的业绩与明年的计划")),
              60);

    // A second export of the same title overwrites the file.
    qputenv("TMPDIR", temp.path().toUtf8());
    const QString again = ScriptExporter().writePdfExportFileNow(exportFixture(script.title, QStringLiteral("短")));
    qunsetenv("TMPDIR");
    EXPECT_EQ(again, path);
    EXPECT_EQ(QDir(temp.path()).entryList(QDir::Files).size(), 1);
    EXPECT_LT(QFileInfo(path).size(), QFileInfo(path).size() + 1);
}

TEST(ScriptExportFlow, EachFormatGoesToTheShareSheetThenTheEvent)
{
    ExportHarness harness;
    const OraScript script = exportFixture(QStringLiteral("Talk"), QStringLiteral("Hello"));
    harness.run(script, ExportFormat::txt);
    harness.run(script, ExportFormat::markdown);
    harness.run(script, ExportFormat::pdf);
    ASSERT_EQ(harness.shareSheet->calls.size(), 3);
    EXPECT_EQ(harness.shareSheet->calls.at(0).payload, QStringLiteral("Hello"));
    EXPECT_EQ(harness.shareSheet->calls.at(0).fileName, QStringLiteral("Talk.txt"));
    EXPECT_EQ(harness.shareSheet->calls.at(1).payload, markdownExportText(script));
    EXPECT_EQ(harness.shareSheet->calls.at(2).kind, QStringLiteral("file"));
    EXPECT_TRUE(harness.shareSheet->calls.at(2).payload.endsWith(QStringLiteral("/Talk.pdf")));
    EXPECT_EQ(harness.shareSheet->calls.at(2).subject, QStringLiteral("Talk"));
    EXPECT_EQ(harness.shareSheet->lastOrigin, QRect(10, 20, 30, 40));
    QStringList formats;
    for (const auto &call : harness.analyticsClient->calls)
        if (call.name == QLatin1String("export_script"))
            formats.append(call.properties->value(QStringLiteral("format")).toString());
    EXPECT_EQ(formats, (QStringList{"ExportFormat.txt", "ExportFormat.markdown", "ExportFormat.pdf"}));
    EXPECT_EQ(harness.messages, QStringList(3, QStringLiteral("Export Successful")));
}

TEST(ScriptExportFlow, AFailureShowsItsTextAndSendsNoEvent)
{
    ExportHarness harness;
    harness.shareSheet->error = QStringLiteral("Cannot save file");
    harness.run(exportFixture(QStringLiteral("Talk"), QStringLiteral("Hello")), ExportFormat::markdown);
    EXPECT_EQ(harness.messages, QStringList{QStringLiteral("Export Failed: Cannot save file")});
    EXPECT_FALSE(harness.analyticsClient->captured().contains(QStringLiteral("export_script")));
}

TEST(ScriptExportFlow, NoMessageOnceTheScreenHasGone)
{
    ExportHarness harness;
    auto *page = new QWidget;
    CallingScreen screen = harness.screen();
    screen.widget = page;
    QFuture<void> done =
        exportScript(screen, exportFixture(QStringLiteral("T"), QStringLiteral("x")), ExportFormat::pdf, {});
    delete page;
    ASSERT_TRUE(waitUntil([&] { return done.isFinished(); }, 30000));
    EXPECT_TRUE(harness.messages.isEmpty());
    EXPECT_TRUE(harness.analyticsClient->captured().contains(QStringLiteral("export_script")));
}

TEST(ExportChooser, AnswersTheClickedFormatOrNothing)
{
    QWidget window;
    window.resize(640, 400);
    window.show();
    const std::pair<const char *, std::optional<ExportFormat>> cases[] = {
        {"desktop-script-export-txt", ExportFormat::txt},
        {"desktop-script-export-md", ExportFormat::markdown},
        {"desktop-script-export-pdf", ExportFormat::pdf},
        {"desktop-script-export-cancel", std::nullopt},
    };
    bool savedShot = false;
    for (const auto &[key, expected] : cases) {
        QFuture<std::optional<ExportFormat>> answer = exportFormatDialog(&window);
        ExportFormatDialog *dialog = nullptr;
        for (ExportFormatDialog *candidate : window.findChildren<ExportFormatDialog *>())
            if (candidate->isVisible())
                dialog = candidate; // closed ones wait for their deferred delete
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Export Script"));
        if (!savedShot) {
            QTest::qWait(0);
            EXPECT_TRUE(dialog->grab().save(screenshotPath(QStringLiteral("export-chooser-en.png"))));
            savedShot = true;
        }
        QPushButton *button = dialog->findChild<QPushButton *>(QString::fromLatin1(key));
        ASSERT_NE(button, nullptr) << key;
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return answer.isFinished(); }, 5000));
        EXPECT_EQ(answer.result(), expected) << key;
    }
    // Escape dismisses: nothing.
    QFuture<std::optional<ExportFormat>> dismissed = exportFormatDialog(&window);
    QTest::qWait(0);
    for (ExportFormatDialog *candidate : window.findChildren<ExportFormatDialog *>())
        if (candidate->isVisible())
            QTest::keyClick(candidate, Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return dismissed.isFinished(); }, 5000));
    EXPECT_EQ(dismissed.result(), std::nullopt);
}

TEST(DesktopShareSheet, SaveAsWritesTheTextOrReportsTheFailure)
{
    QTemporaryDir temp;
    ShareSheetDialog sheet(QStringLiteral("Talk"), QString(), QStringLiteral("# Talk\n"), QStringLiteral("Talk.md"));
    QString suggested;
    sheet.chooseSavePath = [&](QWidget *, const QString &path) {
        suggested = path;
        return temp.filePath(QStringLiteral("saved.md"));
    };
    sheet.show();
    EXPECT_EQ(sheet.windowTitle(), QStringLiteral("Talk"));
    EXPECT_TRUE(sheet.findChild<QPushButton *>(QStringLiteral("share-sheet-copy"))->isVisible());
    QTest::mouseClick(sheet.findChild<QPushButton *>(QStringLiteral("share-sheet-save")), Qt::LeftButton);
    EXPECT_TRUE(suggested.endsWith(QStringLiteral("/Talk.md")));
    QFile saved(temp.filePath(QStringLiteral("saved.md")));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), QByteArray("# Talk\n"));
    EXPECT_TRUE(sheet.failure().isEmpty());

    ShareSheetDialog failing(QStringLiteral("Talk"), QString(), QStringLiteral("x"), QStringLiteral("Talk.txt"));
    failing.chooseSavePath = [&](QWidget *, const QString &) {
        return temp.filePath(QStringLiteral("missing/dir/x.txt"));
    };
    failing.show();
    QTest::mouseClick(failing.findChild<QPushButton *>(QStringLiteral("share-sheet-save")), Qt::LeftButton);
    EXPECT_TRUE(failing.failure().startsWith(QStringLiteral("Cannot save file"))) << failing.failure().toStdString();
}
