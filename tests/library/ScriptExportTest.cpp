/*
 * Checks the path of a script from its formatted text or PDF, through the share sheet, to the
 * message and analytics event that follow. The PDF tests write real files and read them back with
 * outside tools, comparing text with whitespace removed because line wrapping is not fixed. The
 * flow tests use a harness that swaps in a recording share sheet and analytics client, while the
 * desktop tests click through the real dialogs. Tests that write files first point XDG_RUNTIME_DIR
 * at a temporary folder, which decides where exports land. That variable, the application style,
 * the translator, the clipboard and the home folder are shared by the whole process, so a test
 * that changes them can affect later ones.
 */
#include "support/FileMode.h"
#include "support/analytics/AnalyticsTestSupport.h"
#include "support/library/DocumentFixtures.h"

#include "core/AppLocalizations.h"
#include "core/AsyncSupport.h"
#include "core/analytics/AnalyticsService.h"
#include "core/ui/AppTheme.h"
#include "library/documents/DocumentImport.h"
#include "library/documents/ExportError.h"
#include "library/documents/ScriptExport.h"
#include "library/documents/ScriptExporter.h"
#include "library/documents/ShareSheet.h"
#include "library/ui/ExportFormatDialog.h"
#include "library/ui/ShareSheetDialog.h"
#include "support/Screenshots.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

// Builds a script with fixed dates, so expected texts can be written out literally. The two dates
// differ in every field that is shown, which makes a mix-up of created and updated visible.
OraScript exportFixture(const QString &title, const QString &content, const QString &description = QString())
{
    OraScript script;
    script.title = title;
    script.content = content;
    script.description = description;
    // The 41 seconds must not show up: the exported date reads 2026-03-05 09:05.
    script.createdAt = QDateTime(QDate(2026, 3, 5), QTime(9, 5, 41));
    script.updatedAt = QDateTime(QDate(2026, 11, 20), QTime(17, 30));
    // Counts UTF-16 units after trimming both ends, not words. "Hello\n\nWorld" gives 5 + 2 + 5 =
    // 12, and blank lines at the end of the content add nothing.
    script.wordCount = content.trimmed().size();
    return script;
}

// The user's runtime folder for the time of a test.
struct ScopedRuntimeFolder {
    // Declare this after the QTemporaryDir it points to: locals are destroyed in reverse order, so
    // the variable is cleared before the folder is deleted.
    explicit ScopedRuntimeFolder(const QString &path) { qputenv("XDG_RUNTIME_DIR", path.toUtf8()); }
    // Clears the variable and does not bring back an earlier value, so two of these must not
    // overlap in one test.
    ~ScopedRuntimeFolder() { qunsetenv("XDG_RUNTIME_DIR"); }
};

// Makes text comparable whatever the line wrapping. The pattern also matches the form feed that
// separates pages in extracted text, so page breaks vanish together with spaces and newlines.
QString withoutSpace(QString text)
{
    return text.remove(QRegularExpression(QStringLiteral("\\s")));
}

// The three info lines as the PDF shows them.
QString footerOf(const OraScript &script)
{
    // The parts are joined without line breaks, so the result only matches extracted text once
    // both sides have gone through withoutSpace().
    return QStringLiteral("创建时间: ") + formatExportDate(script.createdAt) + QStringLiteral("更新时间: ") +
           formatExportDate(script.updatedAt) + QStringLiteral("字数: ") + QString::number(script.wordCount);
}

// Every entry of the PDF's cross-reference table points at the start of its object.
bool crossReferencesPointAtObjects(const QByteArray &pdf)
{
    // The leading newline in the pattern matters: without it the search could stop at the "xref"
    // inside "startxref". The last match is taken, so the table nearest the end of the file is the
    // one checked.
    const qsizetype table = pdf.lastIndexOf("\nxref\n0 ");
    if (table < 0)
        return false;
    // The pattern is 8 bytes long, so this is the first digit of the entry count.
    const qsizetype countAt = table + 8;
    // First byte after the line that holds the count, where entry 0 begins.
    const qsizetype entries = pdf.indexOf('\n', countAt) + 1;
    const int count = pdf.mid(countAt, entries - 1 - countAt).toInt();
    // Entry 0 is the head of the free list and describes no object, so the check starts at 1. The
    // count includes entry 0, hence the strict comparison.
    for (int object = 1; object < count; ++object) {
        // Entries have a fixed width of 20 bytes: a 10-digit offset, a space, a 5-digit
        // generation, a space, the type letter at index 17 and a two-byte line end. Entry 3
        // therefore starts 60 bytes after entry 0.
        const QByteArray entry = pdf.mid(entries + object * 20, 20);
        // Only entries in use carry an offset to an object; free ones are passed over.
        if (entry.at(17) != 'n')
            continue;
        if (!pdf.mid(entry.left(10).toLongLong()).startsWith(QByteArray::number(object) + " 0 obj"))
            return false;
    }
    // Skips the 10 bytes of the keyword and its newline to reach the number.
    const qsizetype start = pdf.lastIndexOf("startxref\n") + 10;
    // The table index found above is that of the newline before "xref", so the recorded offset has
    // to be one higher.
    return pdf.mid(start, pdf.indexOf('\n', start) - start).trimmed().toLongLong() == table + 1;
}

// Runs a command-line tool and returns what it printed. A program that cannot be started yields an
// empty string, so the problem shows up as a failed expectation in the caller, not here.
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
    // Indexed by digit value, so digits.at(3) is 三.
    const QString digits = QStringLiteral("〇一二三四五六七八九");
    QStringList paragraphs;
    for (int i = 1; i <= 60; ++i) {
        // Spells the number in Chinese numerals: 5 becomes 五, 10 becomes 一十, 23 becomes 二十三 and 60
        // becomes 六十. The units part is left out when it is zero. Keeping ASCII digits out of the
        // content is what lets a test look for stray page numbers.
        const QString number = (i >= 10 ? QString(digits.at(i / 10)) + QStringLiteral("十") : QString()) +
                               (i % 10 ? QString(digits.at(i % 10)) : QString());
        paragraphs.append(
            QStringLiteral("第%1段：今天我们讨论第三季度的业绩与明年的计划，收入增长明显，成本保持稳定，团队继续努力。")
                .arg(number));
    }
    // Blank lines separate the paragraphs.
    return paragraphs.join(QStringLiteral("\n\n"));
}

// Stands in for the platform's share step. Each call is recorded before the answer is chosen, so a
// call that is made to fail still appears in the list.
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
        // A non-empty error turns the answers that follow into failed futures carrying an
        // ExportError, the way a real sheet would report a problem. Set it before starting the
        // export.
        if (!error.isEmpty())
            return failedFuture(std::make_exception_ptr(ExportError(error)));
        return readyFuture();
    }

    struct Call {
        // Either "file" or "text", and it decides what payload holds: a path for the first, the
        // text itself for the second. The file name is filled in only for texts.
        QString kind;
        QString payload;
        QString subject;
        QString fileName;
    };
    QList<Call> calls;
    QRect lastOrigin;
    QString error;
};

// Wires an export to the recording doubles and a temporary runtime folder. Member order matters:
// the container is built from the share sheet and analytics client, so both must be declared
// before it.
struct ExportHarness {
    // The fakes are kept under their concrete types so tests can read their records, and handed to
    // the container as pointers to the interfaces the providers expect. Both sides share the same
    // objects.
    ExportHarness()
        : shareSheet(std::make_shared<FakeShareSheet>()), analyticsClient(std::make_shared<RecordingAnalyticsClient>()),
          container({shareSheetProvider.overrideWithValue(std::shared_ptr<ShareSheet>(shareSheet)),
                     analyticsClientProvider.overrideWithValue(std::shared_ptr<AnalyticsClient>(analyticsClient))})
    {
        container.read(analyticsServiceProvider)->setupAnalytics();
        qputenv("XDG_RUNTIME_DIR", temp.path().toUtf8());
    }
    // Runs before the members are destroyed, so the variable no longer names the temporary folder
    // when that folder is removed.
    ~ExportHarness() { qunsetenv("XDG_RUNTIME_DIR"); }

    // The message callback captures this harness and keeps only each message's text, so the
    // harness has to outlive any export started with the returned screen.
    CallingScreen screen()
    {
        return {&page, &container, [this](const SnackMessage &message) { messages.append(message.text); }};
    }

    // Returns void because ASSERT_TRUE needs that. A timeout here leaves only this function and
    // the test goes on, so callers still have to check the recorded calls.
    void run(const OraScript &script, ExportFormat format)
    {
        // The rectangle is arbitrary but not empty, so a test can tell that it reached the share
        // sheet unchanged.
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

} // namespace

// Pins the exact text of dates and Markdown, where a changed space or line break counts as a
// difference.
TEST(ScriptExportText, DateFormatAndMarkdown)
{
    // Seconds are cut off, not rounded: 09:05:59 stays 09:05.
    EXPECT_EQ(formatExportDate(QDateTime(QDate(2026, 3, 5), QTime(9, 5, 59))), QStringLiteral("2026-03-05 09:05"));
    // Month, day, hour and minute are padded to two digits, but the year is not padded to four.
    EXPECT_EQ(formatExportDate(QDateTime(QDate(987, 12, 31), QTime(23, 0))), QStringLiteral("987-12-31 23:00"));
    // Formatted as stored: a UTC time keeps its own fields.
    EXPECT_EQ(formatExportDate(QDateTime(QDate(2026, 1, 2), QTime(3, 4), Qt::UTC)), QStringLiteral("2026-01-02 03:04"));
    // The same spelling, with its type prefix, is what the analytics event carries as its format.
    EXPECT_EQ(toString(ExportFormat::pdf), QStringLiteral("ExportFormat.pdf"));

    const OraScript plain = exportFixture(QStringLiteral("Talk"), QStringLiteral("Hello\n\nWorld"));
    EXPECT_EQ(markdownExportText(plain), QStringLiteral("# Talk\n\nHello\n\nWorld\n\n---\n*创建时间: 2026-03-05 "
                                                        "09:05*\n*更新时间: 2026-11-20 17:30*\n*字数: 12*\n"));
    const OraScript described =
        exportFixture(QStringLiteral("T"), QStringLiteral("C"), QStringLiteral("line one\nline two"));
    // Only the first line of a description gets the quote mark; the second follows as it is.
    EXPECT_TRUE(markdownExportText(described).startsWith(QStringLiteral("# T\n\n> line one\nline two\n\nC\n\n---\n")));
}

TEST(ScriptExportText, PdfFileNamesStayInOneFolderAndFit)
{
    // Both kinds of slash become underscores, so a title cannot add a folder level to the path.
    EXPECT_EQ(pdfExportFileName(QStringLiteral("Q3 / Q4 \\ plan")), QStringLiteral("Q3 _ Q4 _ plan.pdf"));
    // Control characters are replaced one for one: the null character, the tab and the delete
    // character each become an underscore.
    EXPECT_EQ(pdfExportFileName(QStringLiteral("a") + QChar(0) + QStringLiteral("b\tc") + QChar(0x7F)),
              QStringLiteral("a_b_c_.pdf"));
    // An empty title, "." and ".." all fall back to a single underscore, while three dots are an
    // ordinary name and are kept, giving four dots before "pdf".
    EXPECT_EQ(pdfExportFileName(QString()), QStringLiteral("_.pdf"));
    EXPECT_EQ(pdfExportFileName(QStringLiteral(".")), QStringLiteral("_.pdf"));
    EXPECT_EQ(pdfExportFileName(QStringLiteral("..")), QStringLiteral("_.pdf"));
    EXPECT_EQ(pdfExportFileName(QStringLiteral("...")), QStringLiteral("....pdf"));
    // 100 three-byte characters: cut to 83 (249 bytes) plus ".pdf".
    const QString cjk = pdfExportFileName(QString(100, QChar(0x6587)));
    // One more character would make 84 * 3 + 4 = 256 bytes, past the 255 that common file systems
    // allow for a name.
    EXPECT_EQ(cjk, QString(83, QChar(0x6587)) + QStringLiteral(".pdf"));
    // Astral characters (four bytes) are never split.
    QString astral;
    for (int i = 0; i < 70; ++i)
        astral += QString::fromUcs4(U"\U0001F600", 1);
    const QString cut = pdfExportFileName(astral);
    // 62 characters take 248 bytes, 252 with the extension; a 63rd would bring the name to 256.
    EXPECT_EQ(cut.toUtf8().size(), 62 * 4 + 4);
    // The index is that of the last UTF-16 unit before ".pdf". A high surrogate there would mean
    // that the cut fell inside a pair.
    EXPECT_FALSE(cut.at(cut.size() - 5).isHighSurrogate());
}

TEST(ScriptExportPdf, LongChineseScriptIsA4WithoutPageNumbersInAPrivateFolder)
{
    QTemporaryDir runtime;
    ScopedRuntimeFolder scoped(runtime.path());
    // The slash in the title should change only the file name. The page text is later compared
    // with the title as written.
    const OraScript script =
        exportFixture(QStringLiteral("季度/回顾"), longChineseContent(), QStringLiteral("内部会议"));
    const QString path = ScriptExporter().writePdfExportFileNow(script);
    const QString folder = QDir(runtime.path()).filePath(QStringLiteral("oratelle-exports"));
    EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(folder).absoluteFilePath());
    EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral("季度_回顾.pdf"));
    EXPECT_EQ(fileModeOf(folder), 0700);

    const QString info = runPoppler(QStringLiteral("pdfinfo"), {path});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+595 x 842 pts \\(A4\\)"))))
        << info.toStdString();
    // If the line is missing, the capture is empty and converts to 0, so the check below fails
    // instead of passing by accident.
    const int pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info).captured(1).toInt();
    EXPECT_GE(pages, 2);

    const QString text = pdfToText(path);
    // The reader gets back the script's own code points (no radicals in place of 长 or 示),
    // plus the footer; lines wrap where the page ends.
    EXPECT_EQ(withoutSpace(text), withoutSpace(script.title + script.description + script.content + footerOf(script)));
    // No page numbers: the content has no digits, so only the info lines may carry any.
    for (const QString &line : text.split(QLatin1Char('\n')))
        EXPECT_FALSE(QRegularExpression(QStringLiteral("^\\s*\\d+\\s*$")).match(line).hasMatch()) << line.toStdString();

    // Imported back, the content's sentences come out again.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString back = extractDocumentTextNow(file.readAll(), QStringLiteral("back.pdf")).text;
    // The phrase leaves out the numbered start of the paragraph, so it occurs once in each of the
    // 60. Removing whitespace first lets a sentence that wraps or crosses a page still count, and
    // a paragraph dropped on import would lower the number.
    EXPECT_EQ(withoutSpace(back).count(QStringLiteral("今天我们讨论第三季度的业绩与明年的计划，收入增长明显")), 60);

    // A second export of the same title overwrites the file.
    const QString again = ScriptExporter().writePdfExportFileNow(exportFixture(script.title, QStringLiteral("短")));
    // The path depends on the title alone, so different content still lands on the same file.
    EXPECT_EQ(again, path);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 1);
}

TEST(ScriptExportPdf, ReadersGetTheScriptsOwnCodePoints)
{
    QTemporaryDir runtime;
    ScopedRuntimeFolder scoped(runtime.path());
    // Ligatures (fi, ffi, fl, ff), glyphs CJK fonts share with radicals (长 门 见 示 文 一), kana.
    const QString cases[] = {
        QStringLiteral("The first official flow of fine coffee, effortlessly."),
        QStringLiteral("长门见风飞马 演示文稿 一二人儿"),
        // A character beyond the Basic Multilingual Plane (𩸽, U+29E3D).
        QStringLiteral("日本語のテキスト：ひらがな、カタカナ、漢字。ほっけは\U00029E3Dと書く。"),
    };
    for (const QString &content : cases) {
        const OraScript script = exportFixture(QStringLiteral("Talk"), content);
        const QString path = ScriptExporter().writePdfExportFileNow(script);
        // Compares whole texts, so a glyph mapped to a look-alike code point, or a ligature that
        // comes back as a single character, would fail here.
        EXPECT_EQ(withoutSpace(pdfToText(path)), withoutSpace(script.title + content + footerOf(script)));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Checked separately from the text, since PDF readers can often rebuild a broken
        // cross-reference table and still extract everything.
        EXPECT_TRUE(crossReferencesPointAtObjects(file.readAll())) << content.toStdString();
    }
}

TEST(ScriptExportPdf, TheFooterStaysWithTheTextAndTogether)
{
    QTemporaryDir runtime;
    ScopedRuntimeFolder scoped(runtime.path());
    // Around the end of the first page, the info lines either fit below the last line or go to the
    // next page with it; blank lines at the end never come along alone.
    for (int lines = 20; lines <= 34; ++lines) {
        QStringList content;
        // Numbers run from 0, so with 20 lines the last one is "Line number 19 of the talk".
        for (int i = 0; i < lines; ++i)
            content.append(QStringLiteral("Line number %1 of the talk").arg(i));
        const OraScript script = exportFixture(QStringLiteral("Talk"), content.join(QLatin1Char('\n')) + "\n\n");
        // The extracted text has a form feed between pages, so each list element is the text of
        // one page.
        const QStringList pages = pdfToText(ScriptExporter().writePdfExportFileNow(script)).split(QLatin1Char('\f'));
        // Gives the index of the first page that contains the text, or -1. Two missing texts would
        // compare as equal, which is why the full text is compared as well at the end of each
        // round.
        const auto pageOf = [&](const QString &needle) {
            for (qsizetype page = 0; page < pages.size(); ++page)
                if (pages.at(page).contains(needle))
                    return page;
            return qsizetype(-1);
        };
        const qsizetype footerPage = pageOf(QStringLiteral("创建时间"));
        // The first info line must share a page with the last content line, and the next check
        // ties the last info line to the same page.
        EXPECT_EQ(footerPage, pageOf(QStringLiteral("Line number %1 of").arg(lines - 1))) << lines;
        EXPECT_EQ(footerPage, pageOf(QStringLiteral("字数")));
        EXPECT_EQ(withoutSpace(pages.join(QString())), withoutSpace(script.title + script.content + footerOf(script)));
    }
}

TEST(ScriptExportPdf, AFolderOthersCanReadIsMadePrivate)
{
    QTemporaryDir runtime;
    ScopedRuntimeFolder scoped(runtime.path());
    const QString folder = QDir(runtime.path()).filePath(QStringLiteral("oratelle-exports"));
    ASSERT_TRUE(QDir().mkdir(folder));
    // Mode 0755: the owner may do everything, the group and others may read and enter.
    ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                  QFile::ReadOther | QFile::ExeOther | QFile::ReadGroup |
                                                  QFile::ExeGroup));
    // The existing folder is kept and its permissions are tightened, not replaced by a folder
    // under another name.
    EXPECT_EQ(exportFolder(), folder);
    EXPECT_EQ(fileModeOf(folder), 0700);
}

TEST(ScriptExportFlow, EachFormatGoesToTheShareSheetThenTheEvent)
{
    ExportHarness harness;
    const OraScript script = exportFixture(QStringLiteral("Talk"), QStringLiteral("Hello"));
    harness.run(script, ExportFormat::txt);
    harness.run(script, ExportFormat::markdown);
    harness.run(script, ExportFormat::pdf);
    // An assertion, because the indexed reads below need all three calls to be there.
    ASSERT_EQ(harness.shareSheet->calls.size(), 3);
    // Plain text is the content alone, without the title or the info lines that Markdown adds.
    EXPECT_EQ(harness.shareSheet->calls.at(0).payload, QStringLiteral("Hello"));
    EXPECT_EQ(harness.shareSheet->calls.at(0).fileName, QStringLiteral("Talk.txt"));
    EXPECT_EQ(harness.shareSheet->calls.at(1).payload, markdownExportText(script));
    EXPECT_EQ(harness.shareSheet->calls.at(2).kind, QStringLiteral("file"));
    EXPECT_TRUE(harness.shareSheet->calls.at(2).payload.endsWith(QStringLiteral("/Talk.pdf")));
    EXPECT_EQ(harness.shareSheet->calls.at(2).subject, QStringLiteral("Talk"));
    // The fake keeps only the latest rectangle, so this one belongs to the PDF call.
    EXPECT_EQ(harness.shareSheet->lastOrigin, QRect(10, 20, 30, 40));
    QStringList formats;
    // Filters by event name, so other recorded events would not disturb the comparison. The order
    // of the formats follows the order of the exports.
    for (const auto &call : harness.analyticsClient->calls)
        if (call.name == QLatin1String("export_script"))
            formats.append(call.properties->value(QStringLiteral("format")).toString());
    EXPECT_EQ(formats, (QStringList{"ExportFormat.txt", "ExportFormat.markdown", "ExportFormat.pdf"}));
    EXPECT_EQ(harness.messages, QStringList(3, QStringLiteral("Export Successful")));
}

TEST(ScriptExportFlow, AFailureShowsItsTextAndSendsNoEvent)
{
    ExportHarness harness;
    // Makes the share step fail after the Markdown text has been built and handed over.
    harness.shareSheet->error = QStringLiteral("Cannot save file");
    harness.run(exportFixture(QStringLiteral("Talk"), QStringLiteral("Hello")), ExportFormat::markdown);
    EXPECT_EQ(harness.messages, QStringList{QStringLiteral("Export Failed: Cannot save file")});
    EXPECT_FALSE(harness.analyticsClient->captured().contains(QStringLiteral("export_script")));
}

TEST(ScriptExportFlow, NoMessageOnceTheScreenHasGone)
{
    ExportHarness harness;
    // A widget of its own on the heap, because the harness's page is a member and cannot be
    // deleted in the middle of an export.
    auto *page = new QWidget;
    CallingScreen screen = harness.screen();
    screen.widget = page;
    QFuture<void> done =
        exportScript(screen, exportFixture(QStringLiteral("T"), QStringLiteral("x")), ExportFormat::pdf, {});
    delete page;
    ASSERT_TRUE(waitUntil([&] { return done.isFinished(); }, 30000));
    // The callback belongs to the harness and would still work, so an empty list means the export
    // held the message back after the widget was deleted. The event is expected all the same.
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
        // A null result here means that no visible dialog was found, and going on would
        // dereference it.
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Export Script"));
        if (!savedShot) {
            // Lets pending events run before the dialog is captured. One picture is enough, so
            // later rounds skip this.
            QTest::qWait(0);
            EXPECT_TRUE(dialog->grab().save(screenshotPath(QStringLiteral("export-chooser-en.png"))));
            savedShot = true;
        }
        QPushButton *button = dialog->findChild<QPushButton *>(QString::fromLatin1(key));
        ASSERT_NE(button, nullptr) << key;
        QTest::mouseClick(button, Qt::LeftButton);
        // Cancel has to finish the future too, with an empty value, so a caller waiting for an
        // answer is not left hanging.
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

TEST(DesktopShareSheet, SaysWhatWasExportedInTheUiLanguage)
{
    QTemporaryDir runtime;
    ScopedRuntimeFolder scoped(runtime.path());
    // One row per combination of language and format. The details pattern depends on the format: a
    // size in kB for a PDF, a count of characters for Markdown. Button labels are joined with a
    // bar in the order in which they are looked up below.
    struct Case {
        const AppLocalizations *l10n;
        ExportFormat format;
        QString heading;
        QString details; // a pattern
        QString buttons;
    } cases[] = {
        {&EnglishLocalizations::instance(), ExportFormat::pdf, QStringLiteral("“季度回顾” exported as PDF"),
         QStringLiteral("^[0-9.]+ kB$"), QStringLiteral("Save As…|Open|Copy|Close")},
        {&SimplifiedChineseLocalizations::instance(), ExportFormat::pdf, QStringLiteral("“季度回顾”已导出为 PDF"),
         QStringLiteral("^[0-9.]+ kB$"), QStringLiteral("另存为…|打开|复制|关闭")},
        {&EnglishLocalizations::instance(), ExportFormat::markdown, QStringLiteral("“季度回顾” exported as Markdown"),
         QStringLiteral("^[0-9,]+ characters$"), QStringLiteral("Save As…|Open|Copy|Close")},
    };
    // The theme as the app applies it, so that the screenshots show the real styling.
    const AppTheme theme = buildLightTheme();
    qApp->setStyleSheet(theme.styleSheet);
    QApplication::setPalette(theme.palette);
    // Undoes the application-wide style even when an ASSERT leaves the test early, so later tests
    // do not inherit it.
    const auto restore = qScopeGuard([] {
        qApp->setStyleSheet(QString());
        QApplication::setPalette(QPalette());
    });
    for (const Case &c : cases) {
        // A false result is accepted only for English. The list ends with an English row, so a
        // complete run does not leave the Chinese texts in place for later tests.
        ASSERT_TRUE(installAppTranslator(*c.l10n) || c.l10n->language() == AppUiLanguage::english);
        // The real share step after a real export; the analytics record.
        ProviderContainer container(
            {desktopShareSheet(), analyticsClientProvider.overrideWithValue(
                                      std::shared_ptr<AnalyticsClient>(std::make_shared<RecordingAnalyticsClient>()))});
        QWidget page;
        QStringList messages;
        const CallingScreen screen{&page, &container, [&](const SnackMessage &m) { messages.append(m.text); }};
        const OraScript script = exportFixture(QStringLiteral("季度回顾"), longChineseContent());
        QFuture<void> done = exportScript(screen, script, c.format, QRect());
        ShareSheetDialog *dialog = nullptr;
        // The export finishes only after the sheet is closed, so the test waits for the modal
        // dialog, not for the future. The assignment inside the condition keeps the dialog for the
        // checks below.
        ASSERT_TRUE(
            waitUntil([&] { return (dialog = qobject_cast<ShareSheetDialog *>(QApplication::activeModalWidget())); }));
        EXPECT_EQ(dialog->windowTitle(), script.title);
        EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("share-sheet-heading"))->text(), c.heading);
        const QString extension = c.format == ExportFormat::pdf ? QStringLiteral(".pdf") : QStringLiteral(".md");
        EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("share-sheet-name"))->text(), script.title + extension);
        const QString details = dialog->findChild<QLabel *>(QStringLiteral("share-sheet-details"))->text();
        EXPECT_TRUE(QRegularExpression(c.details).match(details).hasMatch()) << details.toStdString();
        QStringList buttons;
        for (const char *key : {"share-sheet-save", "share-sheet-open", "share-sheet-copy", "share-sheet-close"})
            buttons.append(dialog->findChild<QPushButton *>(QString::fromLatin1(key))->text());
        EXPECT_EQ(buttons.join(QLatin1Char('|')), c.buttons);
        // The file name contains the locale, so the two PDF rows write separate pictures.
        if (c.format == ExportFormat::pdf) {
            QTest::qWait(0);
            dialog->grab().save(screenshotPath(QStringLiteral("share-sheet-%1.png").arg(c.l10n->locale().name())));
        }
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("share-sheet-close")), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return done.isFinished(); }));
        // Closing the sheet without choosing an action still completes the export and produces one
        // message.
        EXPECT_EQ(messages.size(), 1);
    }
}

TEST(DesktopShareSheet, SaveAsOpenAndCopyDoTheirJobThenClose)
{
    QTemporaryDir runtime;
    ScopedRuntimeFolder scoped(runtime.path());
    QTemporaryDir target;
    const QString pdf =
        ScriptExporter().writePdfExportFileNow(exportFixture(QStringLiteral("Talk"), QStringLiteral("Hi")));
    const QByteArray text("# Talk\n");
    // Returns a marker for a file that cannot be opened, so a missing file differs from an empty
    // one in a failed comparison.
    const auto contents = [](const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    };
    const QByteArray pdfBytes = contents(pdf);
    // Fills in either the path or the text and leaves the other null, which gives the dialog one
    // source to work from.
    const auto sheet = [&](bool file) {
        return std::make_unique<ShareSheetDialog>(QStringLiteral("Talk"), file ? pdf : QString(),
                                                  file ? QString() : QString::fromUtf8(text),
                                                  file ? QStringLiteral("Talk.pdf") : QStringLiteral("Talk.md"));
    };
    // Expects the sheet to be hidden as soon as the click returns. An action that keeps the sheet
    // open must therefore be clicked by hand, as the failed Open below is.
    const auto click = [](ShareSheetDialog &dialog, const char *key) {
        dialog.show();
        QTest::mouseClick(dialog.findChild<QPushButton *>(QString::fromLatin1(key)), Qt::LeftButton);
        EXPECT_FALSE(dialog.isVisible()) << key;
    };
    // The suggested save path is expected to be in Documents, so the folder has to exist first.
    QDir().mkpath(QDir::home().filePath(QStringLiteral("Documents")));

    for (const bool file : {true, false}) {
        const QString name = file ? QStringLiteral("Talk.pdf") : QStringLiteral("Talk.md");
        const QByteArray expected = file ? pdfBytes : text;
        // Save As starts in Documents with the file's name and writes the copy where chosen.
        auto saving = sheet(file);
        QString suggested;
        // Replaces the file chooser, which would otherwise wait for a user. It notes the suggested
        // path and answers with one in the target folder.
        saving->chooseSavePath = [&](QWidget *, const QString &path) {
            suggested = path;
            return target.filePath(name);
        };
        click(*saving, "share-sheet-save");
        EXPECT_EQ(suggested, QDir::home().filePath(QStringLiteral("Documents/") + name));
        EXPECT_EQ(contents(target.filePath(name)), expected);
        EXPECT_TRUE(saving->failure().isEmpty());

        // Open hands the file to the desktop's application; a text first becomes a file beside
        // the exported PDFs.
        auto opening = sheet(file);
        QUrl opened;
        // Returning true reports that an application took the file, which lets the sheet close.
        opening->openFile = [&](const QUrl &url) {
            opened = url;
            return true;
        };
        click(*opening, "share-sheet-open");
        EXPECT_EQ(contents(opened.toLocalFile()), expected);
        EXPECT_EQ(QFileInfo(opened.toLocalFile()).absolutePath(), QFileInfo(pdf).absolutePath());
        EXPECT_TRUE(opening->failure().isEmpty());

        // Copy: the file's address for file managers, or the text.
        click(*sheet(file), "share-sheet-copy");
        // The sheet was a temporary and is already destroyed, so what was copied must not depend
        // on it.
        const QMimeData *copied = QApplication::clipboard()->mimeData();
        if (file) {
            EXPECT_EQ(copied->urls(), QList<QUrl>{QUrl::fromLocalFile(pdf)});
            // The format GNOME file managers read: the action on the first line, then the file's
            // address.
            EXPECT_EQ(copied->data(QStringLiteral("x-special/gnome-copied-files")),
                      "copy\n" + QUrl::fromLocalFile(pdf).toEncoded());
        } else {
            EXPECT_EQ(copied->text(), QString::fromUtf8(text));
        }
    }

    // A failed save ends the step with its reason.
    auto failingSave = sheet(false);
    // The folder "no/dir" does not exist under the target, so writing there fails.
    failingSave->chooseSavePath = [&](QWidget *, const QString &) {
        return target.filePath(QStringLiteral("no/dir/x.md"));
    };
    // The sheet closes even though the save failed; the reason is then read from failure().
    click(*failingSave, "share-sheet-save");
    EXPECT_TRUE(failingSave->failure().startsWith(QStringLiteral("Cannot save file")))
        << failingSave->failure().toStdString();
    // Open that finds no application: the export stands, so the sheet stays, says where the file
    // is, and still offers Save As.
    auto unopened = sheet(true);
    // Reports that no application took the file.
    unopened->openFile = [](const QUrl &) { return false; };
    unopened->show();
    QTest::mouseClick(unopened->findChild<QPushButton *>(QStringLiteral("share-sheet-open")), Qt::LeftButton);
    EXPECT_TRUE(unopened->isVisible());
    // Not being able to open the file does not count as a failed export. The problem appears only
    // in the note.
    EXPECT_TRUE(unopened->failure().isEmpty());
    const QLabel *note = unopened->findChild<QLabel *>(QStringLiteral("share-sheet-note"));
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->isVisible());
    EXPECT_TRUE(note->text().startsWith(QStringLiteral("The file could not be opened"))) << note->text().toStdString();
    EXPECT_TRUE(note->text().endsWith(QDir::toNativeSeparators(pdf))) << note->text().toStdString();
    saveScreenshot(unopened.get(), QStringLiteral("share-sheet-open-failed-en.png"));
    // The same sheet is used again, which shows that Save As still works after the failed Open.
    unopened->chooseSavePath = [&](QWidget *, const QString &) { return target.filePath(QStringLiteral("Kept.pdf")); };
    click(*unopened, "share-sheet-save");
    EXPECT_EQ(contents(target.filePath(QStringLiteral("Kept.pdf"))), pdfBytes);
    EXPECT_TRUE(unopened->failure().isEmpty());
}

TEST(DesktopShareSheet, SaveAsStartsInDocumentsButNeverInTheAppsOwnFolders)
{
    // The test's own home (tests/support/TestMain.cpp).
    const QString home = QDir::homePath();
    const QString documents = QDir(home).filePath(QStringLiteral("Documents"));
    // An earlier test may have created Documents in this home, and the first check needs it gone.
    QDir(documents).removeRecursively();
    EXPECT_EQ(saveAsStartFolder(), home); // no Documents folder
    ASSERT_TRUE(QDir().mkpath(documents));
    EXPECT_EQ(saveAsStartFolder(), documents);

    // A Documents folder set inside the app's data folder is not offered.
    const QString inside =
        QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(QStringLiteral("Documents"));
    // Created for real, so that a refusal below comes from where the folder is and not from its
    // absence.
    ASSERT_TRUE(QDir().mkpath(inside));
    const QString userDirs = QDir(home).filePath(QStringLiteral(".config/user-dirs.dirs"));
    QDir().mkpath(QFileInfo(userDirs).absolutePath());
    QFile file(userDirs);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("XDG_DOCUMENTS_DIR=\"" + inside.toUtf8() + "\"\n");
    // Closed before the next query so that the written line is on disk when Qt reads the file.
    file.close();
    // Confirms that Qt follows the configured folder; without this the next check could pass for
    // the wrong reason.
    ASSERT_EQ(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation), inside);
    // The fallback is the home folder itself, although the ordinary Documents folder created above
    // still exists.
    EXPECT_EQ(saveAsStartFolder(), home);
    // Removes the setting so that later lookups of Documents in this home get the default again.
    QFile::remove(userDirs);
}
