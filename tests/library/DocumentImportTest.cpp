/*
 * Follows documents from raw bytes to a title and cleaned text. The extension of the name picks
 * the format, the bytes are decoded as text, DOCX or PDF, and what remains must not be empty.
 * Inputs are mostly built while the tests run, by zip and PDF helpers or by tools such as iconv,
 * groff and Pango, while the PDF layout steps are also called alone with hand-placed words and
 * lines. Hostile shapes, such as deep nesting, entities and huge bodies, must be refused with a
 * set message. The picker test also switches the application's translator, which it has to put
 * back.
 */
#include "support/library/DocumentFixtures.h"

#include "library/documents/DocumentImport.h"
#include "library/documents/DocumentImportErrors.h"
#include "library/documents/DocumentImportFormat.h"
#include "library/documents/DocxText.h"
#include "library/documents/PdfText.h"
#include "library/ui/DocumentPickerDialog.h"

#include "core/AppLocalizations.h"
#include "support/Screenshots.h"
#include "support/TestWait.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QListView>
#include <QRegularExpression>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Turns the outcome of an import into text that can be compared: the message of the exception, or
// a marker when nothing was thrown, so that an unexpected success shows up plainly in a failed
// comparison.
QString importErrorOf(const QByteArray &bytes, const QString &name)
{
    try {
        extractDocumentTextNow(bytes, name);
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    }
    return QStringLiteral("<no error>");
}

// Wraps the given markup in a single run, so callers pass w:t, w:br and w:tab elements rather than
// plain text. Both arguments are filled in by one arg call, so a percent sign in the runs is not
// taken for a placeholder.
QString docxParagraph(const QString &runs, bool listItem = false)
{
    const QString properties =
        listItem ? QStringLiteral("<w:pPr><w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/></w:numPr></w:pPr>")
                 : QString();
    return QStringLiteral("<w:p>%1<w:r>%2</w:r></w:p>").arg(properties, runs);
}

} // namespace

TEST(DocumentNames, ExtensionBaseNameAndTitle)
{
    EXPECT_EQ(documentExtension(QStringLiteral("Notes.TXT")), QStringLiteral("txt"));
    EXPECT_EQ(documentExtension(QStringLiteral("README")), QString());
    EXPECT_EQ(documentExtension(QStringLiteral("notes.")), QString());
    EXPECT_EQ(documentExtension(QStringLiteral("archive.tar.md")), QStringLiteral("md"));
    EXPECT_EQ(documentBaseName(QStringLiteral("C:\\docs\\speech.docx")), QStringLiteral("speech.docx"));
    EXPECT_EQ(documentBaseName(QStringLiteral("/tmp/a/b.pdf")), QStringLiteral("b.pdf"));
    EXPECT_EQ(documentBaseName(QStringLiteral("plain")), QStringLiteral("plain"));
    // Only the last extension is cut off, and a name that is nothing but an extension stays whole,
    // since cutting it would leave an empty title.
    EXPECT_EQ(documentTitleFromFileName(QStringLiteral("archive.tar.md")), QStringLiteral("archive.tar"));
    EXPECT_EQ(documentTitleFromFileName(QStringLiteral(".md")), QStringLiteral(".md"));
    EXPECT_EQ(documentTitleFromFileName(QStringLiteral(" My talk .docx")), QStringLiteral("My talk"));
    EXPECT_EQ(importFormatForExtension(QStringLiteral("markdown")), DocumentImportFormat::markdown);
    EXPECT_EQ(toString(DocumentImportFormat::pdf), QStringLiteral("DocumentImportFormat.pdf"));
    EXPECT_EQ(importableExtensions(), (QStringList{"txt", "md", "markdown", "docx", "pdf"}));
}

TEST(DocumentImport, RefusesUnsupportedAndEmptyDocuments)
{
    // The name alone decides the type: the content would be fine as plain text, yet rtf is
    // refused. Without an extension, or with nothing after the dot, the message ends after the
    // colon and its space.
    EXPECT_EQ(importErrorOf("text", QStringLiteral("report.rtf")), QStringLiteral("Unsupported document type: rtf"));
    EXPECT_EQ(importErrorOf("text", QStringLiteral("README")), QStringLiteral("Unsupported document type: "));
    EXPECT_EQ(importErrorOf("text", QStringLiteral("notes.")), QStringLiteral("Unsupported document type: "));
    // Emptiness is judged after cleaning, so a file of blanks, tabs and line breaks counts as
    // empty.
    EXPECT_EQ(importErrorOf("  \n\n \t\n", QStringLiteral("blank.txt")), QStringLiteral("Imported document is empty"));
    EXPECT_THROW(extractDocumentTextNow("x", QStringLiteral("a.rtf")), UnsupportedDocumentError);
}

TEST(DocumentImport, PlainTextIsDecodedLenientlyAndCleaned)
{
    // The three leading bytes are the UTF-8 byte order mark, which must not reach the text. A
    // single line break becomes a space and a blank line separates paragraphs, so six CRLF-ended
    // lines, one of them blank, come out as two paragraphs.
    const ImportedDocument notes =
        extractDocumentTextNow("\xEF\xBB\xBFHello\r\nworld\r\n\r\nSecond\r\npara\r\n", QStringLiteral("Notes.TXT"));
    EXPECT_EQ(notes, (ImportedDocument{QStringLiteral("Notes"), QStringLiteral("Hello world\n\nSecond para")}));
    // FF and FE occur nowhere in UTF-8, and C3 at the end lacks its second byte. Just the start
    // and the end are checked, so the number of replacement characters in the middle is left open.
    const ImportedDocument broken = extractDocumentTextNow("bad \xFF\xFE byte and \xC3", QStringLiteral("x.md"));
    EXPECT_TRUE(broken.text.startsWith(QStringLiteral("bad \uFFFD"))) << broken.text.toStdString();
    EXPECT_TRUE(broken.text.endsWith(QStringLiteral("and \uFFFD")));
    // Markdown keeps its lines.
    EXPECT_EQ(extractDocumentTextNow("# Title\n- a\nb", QStringLiteral("t.markdown")).text,
              QStringLiteral("# Title\n- a\nb"));
}

TEST(DocumentImport, LegacyEncodingsWhenTheBytesAreNotUtf8)
{
    const QString chinese = QStringLiteral("各位同事，大家好。今天我站在讲台上，想和大家一起回顾过去一年的工作。");
    const QString traditional =
        QStringLiteral("各位同事，大家好。今天我們站在講台上，想和大家一起回顧過去一年的工作。");
    const QString japanese = QStringLiteral("今日は良い天気です。私たちは明日、東京で会議を開きます。");
    // iconv makes the legacy bytes, so the expected encodings come from a tool independent of the
    // decoder under test.
    const auto encoded = [](const QString &text, const char *encoding) {
        return runFixtureTool(QStringLiteral("iconv"), {"-f", "UTF-8", "-t", QString::fromLatin1(encoding)},
                              text.toUtf8());
    };
    struct Case {
        const char *name;
        QByteArray bytes;
        // Left empty when the exact text does not matter and a replacement character just has to
        // appear. That is the case for brokenGbk, where 81 opens a two-byte character that never
        // gets its second byte.
        QString expected;
    } cases[] = {
        {"gbk", encoded(chinese, "GBK"), chinese},
        {"big5", encoded(traditional, "BIG5"), traditional},
        {"shiftJis", encoded(japanese, "SHIFT_JIS"), japanese},
        // Mostly UTF-8: the broken byte becomes U+FFFD, the rest stays as written.
        {"utf8WithABadByte", chinese.toUtf8() + "\xFF", chinese + QChar(0xFFFD)},
        // Latin-1 decodes cleanly in the legacy encodings here, but too few double-byte characters
        // to rate them: lenient UTF-8.
        {"latin1", QByteArray("na\xEFve"), QStringLiteral("na\uFFFDve")},
        // GBK with a byte that is not: lenient UTF-8.
        {"brokenGbk", encoded(chinese, "GBK") + "\x81", QString()},
    };
    for (const Case &c : cases) {
        const QString text = extractDocumentTextNow(c.bytes, QStringLiteral("Speech.txt")).text;
        if (c.expected.isEmpty())
            EXPECT_TRUE(text.contains(QChar(0xFFFD))) << c.name;
        else
            EXPECT_EQ(text, c.expected) << c.name;
    }
}

TEST(DocumentImport, ReadsAFileByItsPath)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Speech notes.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Line one\nline two\n");
    file.close();
    // The title comes from the file name without its directory and extension, and the single line
    // break in the text becomes a space.
    EXPECT_EQ(readDocumentFileNow(path),
              (ImportedDocument{QStringLiteral("Speech notes"), QStringLiteral("Line one line two")}));
    EXPECT_THROW(readDocumentFileNow(dir.filePath(QStringLiteral("missing.txt"))), DocumentImportError);

    // Files that are not UTF-8 are decoded as the bytes of the same text would be.
    const QString chinese = QStringLiteral("各位同事，大家好。今天我站在讲台上，想和大家一起回顾过去一年的工作。");
    // The utf16 entry puts the mark FF FE before the units as they lie in memory, which fits a
    // little-endian host. cutOffUtf8 ends with two bytes of a three-byte character, like a file
    // cut in the middle of one.
    struct Case {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"utf8", chinese.toUtf8()},
        {"gbk", runFixtureTool(QStringLiteral("iconv"), {"-f", "UTF-8", "-t", "GBK"}, chinese.toUtf8())},
        {"utf16",
         QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char *>(chinese.utf16()), chinese.size() * 2)},
        {"cutOffUtf8", chinese.toUtf8() + QByteArray("\xE4\xBD")},
    };
    for (const Case &c : cases) {
        QFile other(dir.filePath(QStringLiteral("%1.txt").arg(QLatin1String(c.name))));
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        other.write(c.bytes);
        other.close();
        EXPECT_EQ(readDocumentFileNow(other.fileName()).text, extractDocumentTextNow(c.bytes, other.fileName()).text)
            << c.name;
        // The comparison above would also hold if both ways were wrong alike; the first ten
        // characters tie the result to the real text.
        EXPECT_TRUE(readDocumentFileNow(other.fileName()).text.startsWith(chinese.left(10))) << c.name;
    }
}

TEST(DocumentImport, OnlyRegularFilesAreRead)
{
    // A FIFO with no writer would hold the import (and a quit waiting for it) for ever.
    QTemporaryDir dir;
    // Both names carry an importable extension, so the refusal has to come from the kind of file
    // and not from its type.
    const QString fifo = dir.filePath(QStringLiteral("talk.txt"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString folder = dir.filePath(QStringLiteral("folder.md"));
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const QString &path : {fifo, folder}) {
        try {
            readDocumentFileNow(path);
            // Unlike FAIL, this does not leave the test, so the folder is still tried when the
            // FIFO was read.
            ADD_FAILURE() << path.toStdString() << " was read";
        } catch (const DocumentImportError &error) {
            EXPECT_TRUE(error.message().endsWith(QStringLiteral("(not a regular file)"))) << error.what();
        }
    }
}

TEST(DocumentImport, WideUnicodeTextIsDecoded)
{
    const QString text = QStringLiteral("Hello, 世界! Grüße");
    // With bom set, the encoder writes the byte order mark first. Without it the order has to be
    // told from the bytes themselves: "H" is 48 00 in little-endian UTF-16 and 00 48 in
    // big-endian.
    const auto encoded = [&](QStringConverter::Encoding encoding, bool bom) {
        QStringEncoder encoder(encoding, bom ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
        return QByteArray(encoder(text));
    };
    // The UTF-32 little-endian mark FF FE 00 00 begins with the UTF-16 one, FF FE. A decoder that
    // looks for the shorter mark first would read utf32LeMarked as UTF-16 full of zero characters.
    struct Case {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"utf16LeMarked", encoded(QStringConverter::Utf16LE, true)},
        {"utf16BeMarked", encoded(QStringConverter::Utf16BE, true)},
        {"utf32LeMarked", encoded(QStringConverter::Utf32LE, true)},
        {"utf32BeMarked", encoded(QStringConverter::Utf32BE, true)},
        {"utf16LeUnmarked", encoded(QStringConverter::Utf16LE, false)},
        {"utf16BeUnmarked", encoded(QStringConverter::Utf16BE, false)},
        {"utf8Marked", encoded(QStringConverter::Utf8, true)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(extractDocumentTextNow(c.bytes, QStringLiteral("w.txt")).text, text) << c.name;
}

TEST(DocumentPickerDialog, NamesItsFilterInTheUiLanguageAndMatchesAnyLetterCase)
{
    QTemporaryDir dir;
    for (const char *name : {"Notes.TXT", "talk.Pdf", "plan.md", "report.rtf", "README"}) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        // Opening for writing is enough to create the file; the dialog looks at names, so the
        // files stay empty.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QString patterns = QStringLiteral("(*.txt *.md *.markdown *.docx *.pdf)");
    const std::pair<const AppLocalizations *, QString> cases[] = {
        {&EnglishLocalizations::instance(), QStringLiteral("Documents ") + patterns},
        {&SimplifiedChineseLocalizations::instance(), QStringLiteral("文档 ") + patterns},
    };
    for (const auto &[l10n, expected] : cases) {
        // A false result from the installation is accepted for English alone; in any other
        // language the dialog would show the wrong filter name.
        ASSERT_TRUE(installAppTranslator(*l10n) || l10n->language() == AppUiLanguage::english);
        FileDialogDocumentPicker picker;
        QFuture<std::optional<QStringList>> picked = picker.pickFile(importableExtensions());
        QFileDialog *dialog = nullptr;
        // The picker hands out a future and not its dialog, so the test looks for a visible file
        // dialog among the top-level widgets.
        ASSERT_TRUE(waitUntil([&] {
            for (QWidget *widget : QApplication::topLevelWidgets())
                if (auto *candidate = qobject_cast<QFileDialog *>(widget); candidate && candidate->isVisible())
                    dialog = candidate;
            return dialog != nullptr;
        }));
        dialog->setDirectory(dir.path());
        // fileTypeCombo and listView are the object names Qt gives these parts of its own file
        // dialog. A native system dialog would have neither.
        EXPECT_EQ(dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"))->currentText(), expected);
        auto *list = dialog->findChild<QListView *>(QStringLiteral("listView"));
        QStringList shown;
        // Qt fills the directory model in the background, so the rows are collected anew on each
        // try. The result of the wait is ignored because the comparison after it reports what was
        // shown.
        waitUntil([&] {
            shown.clear();
            for (int row = 0; row < list->model()->rowCount(list->rootIndex()); ++row) {
                const QModelIndex index = list->model()->index(row, 0, list->rootIndex());
                // A file that does not match the filter can still have a row, but a disabled one;
                // what counts is what the user could choose.
                if (index.flags() & Qt::ItemIsEnabled)
                    shown.append(index.data().toString());
            }
            shown.sort();
            return shown.size() == 3;
        });
        EXPECT_EQ(shown, (QStringList{"Notes.TXT", "plan.md", "talk.Pdf"}));
        saveScreenshot(dialog, QStringLiteral("document-picker-%1.png").arg(l10n->locale().name()));
        // Cancelling has to finish the future with no value; a future left open would keep its
        // caller waiting.
        dialog->reject();
        ASSERT_TRUE(waitUntilFinished(picked));
        EXPECT_EQ(picked.result(), std::nullopt);
    }
    // The translator belongs to the whole application, so later tests would otherwise see Chinese
    // texts.
    installAppTranslator(EnglishLocalizations::instance());
}

TEST(DocxImport, ParagraphsListItemsBreaksAndTabs)
{
    // A line break inside a list item stays, while one in a plain paragraph is joined: "ex-", a
    // break and "ample" give "example". The tab becomes a space, the leading blanks of "first
    // item" go, and the paragraph of blanks vanishes.
    const QString body =
        docxParagraph(QStringLiteral("<w:t>Heading</w:t>")) +
        docxParagraph(QStringLiteral("<w:t xml:space=\"preserve\">   first item</w:t>"), true) +
        docxParagraph(QStringLiteral("<w:t>line one</w:t><w:br/><w:t>line two</w:t>"), true) +
        docxParagraph(QStringLiteral("<w:t>Plain</w:t><w:tab/><w:t>paragraph with ex-</w:t><w:br/><w:t>ample</w:t>")) +
        docxParagraph(QStringLiteral("<w:t>   </w:t>"));
    EXPECT_EQ(extractDocumentTextNow(docxWithBody(body), QStringLiteral("Talk.docx")),
              (ImportedDocument{
                  QStringLiteral("Talk"),
                  QStringLiteral("Heading\n- first item\n- line one\nline two\nPlain paragraph with example")}));
}

TEST(DocxImport, NestedParagraphsAndBareRuns)
{
    // A text box paragraph is a paragraph of its own; its text is not the outer one's.
    const QString nested = QStringLiteral("<w:p><w:r><w:t>Outer </w:t></w:r><w:r><w:txbxContent>") +
                           docxParagraph(QStringLiteral("<w:t>inner</w:t>")) +
                           QStringLiteral("</w:txbxContent></w:r><w:r><w:t>text</w:t></w:r></w:p>");
    // The outer text resumes after the box, so "Outer " and "text" are put together first and the
    // inner paragraph follows as a line of its own.
    EXPECT_EQ(extractDocumentTextNow(docxWithBody(nested), QStringLiteral("n.docx")).text,
              QStringLiteral("Outer text\ninner"));
    // Numbering anywhere in a paragraph's properties makes it a list item, also inside a
    // paragraph nested there; a nested paragraph's properties are its own.
    const QString lists = QStringLiteral("<w:p><w:pPr><w:p><w:pPr><w:numPr/></w:pPr><w:t>a</w:t></w:p></w:pPr>"
                                         "<w:t>b</w:t></w:p><w:p><w:pPr><w:p><w:pPr/><w:t>c</w:t></w:p><w:numPr/>"
                                         "</w:pPr><w:t>d</w:t></w:p>");
    // In the first paragraph the numbering belongs to the nested a and also counts for b around
    // it, so both get a dash. In the second it stands beside the nested c, so d gets a dash and c
    // does not.
    EXPECT_EQ(extractDocumentTextNow(docxWithBody(lists), QStringLiteral("n.docx")).text,
              QStringLiteral("- b\n- a\n- d\nc"));
    // Numbering below the first child's properties does not make a list item.
    const QString late = QStringLiteral("<w:p><w:r><w:t>a</w:t></w:r><w:pPr><w:numPr/></w:pPr></w:p>");
    EXPECT_EQ(extractDocumentTextNow(docxWithBody(late), QStringLiteral("n.docx")).text, QStringLiteral("a"));
    // No filled paragraph: the runs are joined without separators.
    const QString runs = QStringLiteral("<w:p/><w:tbl><w:t>Run</w:t><w:t>on</w:t></w:tbl>");
    // The one paragraph is empty, so the text comes from the runs outside it: "Run" and "on"
    // become "Runon".
    EXPECT_EQ(extractDocumentTextNow(docxWithBody(runs), QStringLiteral("r.docx")).text, QStringLiteral("Runon"));
}

TEST(DocxImport, NestingAndEntitiesCannotMultiplyTheText)
{
    // 900 levels: each paragraph's word once, not once per enclosing paragraph.
    const QString text = extractDocumentTextNow(nestedParagraphsDocx(900), QStringLiteral("deep.docx")).text;
    // 900 words of four letters and 899 line breaks between them make 3600 + 899 = 4499
    // characters. Text repeated for each enclosing paragraph would grow with the square of the
    // depth.
    EXPECT_EQ(text.size(), 900 * 5 - 1);
    EXPECT_EQ(text.count(QLatin1Char('\n')), 899);

    // 22,000 levels in 2.4 KB: refused before the XML reader holds them all.
    const QByteArray bomb = nestedParagraphsDocx(22'000);
    // The small archive shows that a limit on the file size would not catch this; the depth itself
    // has to be limited.
    EXPECT_LT(bomb.size(), 2500);
    EXPECT_EQ(importErrorOf(bomb, QStringLiteral("bomb.docx")), QStringLiteral("DOCX body is nested too deeply"));

    // An entity of 4,000 characters referenced 20,000 times: 80 million characters from 64 KB.
    const QByteArray entities = "<?xml version=\"1.0\"?><!DOCTYPE w:document [<!ENTITY e \"" + QByteArray(4000, 'x') +
                                "\">]><w:document xmlns:w=\"urn:w\"><w:body><w:p><w:t>" +
                                QByteArray("&e;").repeated(20'000) + "</w:t></w:p></w:body></w:document>";
    // The declaration alone is refused, whatever its entities would expand to.
    EXPECT_EQ(importErrorOf(zipArchive({{QStringLiteral("word/document.xml"), entities}}), QStringLiteral("e.docx")),
              QStringLiteral("DOCX body must not declare a document type"));
}

TEST(DocxImport, ATextBoxIsReadOnceFromItsAlternatives)
{
    // As Word writes a text box: the drawing (mc:Choice) and the same box as a VML shape
    // (mc:Fallback), both inside the anchoring paragraph's run.
    const auto box = [](const QString &choiceText, const QString &fallbackText) {
        const auto content = [](const QString &text) {
            return QStringLiteral("<w:txbxContent><w:p><w:r><w:t>%1</w:t></w:r></w:p></w:txbxContent>").arg(text);
        };
        const QString body =
            QStringLiteral("<w:p><w:r><w:t>Before</w:t></w:r><w:r><mc:AlternateContent>"
                           "<mc:Choice Requires=\"wps\"><w:drawing><wps:wsp><wps:txbx>%1</wps:txbx></wps:wsp>"
                           "</w:drawing></mc:Choice><mc:Fallback><w:pict><v:shape><v:textbox>%2</v:textbox>"
                           "</v:shape></w:pict></mc:Fallback></mc:AlternateContent></w:r></w:p><w:p><w:r><w:t>After"
                           "</w:t></w:r></w:p>")
                .arg(content(choiceText), content(fallbackText));
        // Spelled out in full because the body uses the mc, wps and v prefixes, which have to be
        // declared on an element around it.
        const QString document =
            QStringLiteral("<w:document xmlns:w=\"urn:w\" xmlns:mc=\"urn:mc\" xmlns:wps=\"urn:wps\" "
                           "xmlns:v=\"urn:v\"><w:body>%1</w:body></w:document>")
                .arg(body);
        return zipArchive({{QStringLiteral("word/document.xml"), document.toUtf8()}});
    };
    const auto textOf = [](const QByteArray &docx) {
        return extractDocumentTextNow(docx, QStringLiteral("box.docx")).text;
    };
    // Both alternatives hold the same words, so reading both would give BOXED TEXT twice. It has
    // to appear once, after the paragraph that anchors the box and before the next one.
    EXPECT_EQ(textOf(box(QStringLiteral("BOXED TEXT"), QStringLiteral("BOXED TEXT"))),
              QStringLiteral("Before\nBOXED TEXT\nAfter"));
    // A drawing without text: the shape's text.
    EXPECT_EQ(textOf(box(QStringLiteral(" "), QStringLiteral("Shape text"))),
              QStringLiteral("Before\nShape text\nAfter"));
}

TEST(DocxImport, RefusesMoreAttributesOnAnElementThanWordWrites)
{
    // Puts count attributes with different names, a0="0", a1="1" and so on, on the root element
    // beside its namespace declaration. The extra markup goes before the one paragraph that has to
    // survive.
    const auto docxWithAttributes = [](int count, const QByteArray &extra = {}) {
        QByteArray attributes;
        for (int i = 0; i < count; ++i)
            attributes += " a" + QByteArray::number(i) + "=\"" + QByteArray::number(i) + "\"";
        return zipArchive(
            {{QStringLiteral("word/document.xml"), "<w:document xmlns:w=\"urn:w\"" + attributes + "><w:body>" + extra +
                                                       "<w:p><w:r><w:t>Kept</w:t></w:r></w:p></w:body></w:document>"}});
    };
    const QString refusal = QStringLiteral("DOCX body has an element with too many attributes");
    // 100,000 attributes in 1.3 MB: the XML reader alone would compare them in pairs for minutes.
    EXPECT_EQ(importErrorOf(docxWithAttributes(100'000), QStringLiteral("a.docx")), refusal);
    // Over the limit whether or not the namespace declaration is counted too.
    EXPECT_EQ(importErrorOf(docxWithAttributes(maxDocxElementAttributes + 1), QStringLiteral("a.docx")), refusal);
    // "=" in quoted values, comments, CDATA and processing instructions is no attribute.
    const QByteArray quoted = "<?pi a=b c=d?><!-- x=1 y=2 --><w:p w:v='=>=' w:u=\"=>\"><w:r><w:t><![CDATA[a=b]]>"
                              "</w:t></w:r></w:p>";
    // Counting equals signs blindly would find 1000 in the comment and another 1000 in the
    // attribute value, though the element has a single attribute.
    const QByteArray many = QByteArray("<!-- ") + QByteArray("=").repeated(1000) + " --><w:p w:x=\"" +
                            QByteArray("=").repeated(1000) + "\"/>";
    // With the namespace declaration the root carries exactly maxDocxElementAttributes, the
    // largest number that has to pass. The CDATA text a=b is kept as written, and the empty
    // paragraph leaves no line.
    EXPECT_EQ(extractDocumentTextNow(docxWithAttributes(maxDocxElementAttributes - 1, quoted + many),
                                     QStringLiteral("a.docx"))
                  .text,
              QStringLiteral("a=b\nKept"));
}

TEST(DocxImport, BrokenDocumentsSayWhy)
{
    EXPECT_EQ(importErrorOf(zipArchive({{QStringLiteral("other.xml"), "<a/>"}}), QStringLiteral("a.docx")),
              QStringLiteral("DOCX body not found"));
    EXPECT_EQ(importErrorOf("not a zip at all", QStringLiteral("a.docx")), QStringLiteral("Not a zip archive"));
    QByteArray invalid = docxWithBody(docxParagraph(QStringLiteral("<w:t>ok</w:t>")));
    const QByteArray badBody = "<w:document><w:p><w:t>bad \xFF</w:t></w:p></w:document>";
    // Stricter than plain text import, where a byte such as FF becomes a replacement character:
    // here the whole document is refused.
    EXPECT_EQ(importErrorOf(zipArchive({{QStringLiteral("word/document.xml"), badBody}}), QStringLiteral("a.docx")),
              QStringLiteral("Invalid UTF-8 in DOCX body"));
    EXPECT_FALSE(importErrorOf(zipArchive({{QStringLiteral("word/document.xml"), "<w:p><w:t>x</w:p>"}}),
                               QStringLiteral("a.docx"))
                     .isEmpty());
    // A well-formed document without text gets the same message as a blank text file.
    EXPECT_EQ(importErrorOf(docxWithBody(QStringLiteral("<w:p/>")), QStringLiteral("e.docx")),
              QStringLiteral("Imported document is empty"));
}

TEST(DocxImport, RefusesABodyThatInflatesBeyondTheLimit)
{
    // 65 MiB of zeros compresses to a few kilobytes.
    QByteArray huge(65 * 1024 * 1024, ' ');
    // The root element is never closed, so the expected message also shows that the size is judged
    // before the XML is found incomplete.
    huge.prepend("<w:document><w:p><w:t>x</w:t></w:p>");
    EXPECT_EQ(importErrorOf(zipArchive({{QStringLiteral("word/document.xml"), huge}}), QStringLiteral("big.docx")),
              QStringLiteral("DOCX body is too large"));
}

TEST(PdfLines, WordsBecomeLinesByVerticalOverlapAndOrder)
{
    // Each word is 20 wide whatever its text, which makes its right edge x + 20. y is the top edge
    // and grows downwards.
    const auto word = [](const char *text, double x, double y, double height = 10, bool spaceAfter = true) {
        return PdfWord{QString::fromUtf8(text), QRectF(x, y, 20, height), spaceAfter};
    };
    const auto texts = [](const QList<PdfTextLine> &lines) {
        QStringList out;
        for (const PdfTextLine &line : lines)
            out.append(line.text);
        return out;
    };
    // A footer drawn in three pieces stays one line; two bullets stay two lines.
    EXPECT_EQ(texts(pdfLinesFromWords({word("-", 100, 700), word("2", 110, 701), word("-", 120, 700)})),
              QStringList{QStringLiteral("- 2 -")});
    // "One" ends at x 40, so the second dash at x 10 steps back to the left. That starts a new
    // line although its top is just half a point lower.
    EXPECT_EQ(texts(pdfLinesFromWords(
                  {word("-", 10, 100), word("One", 20, 100), word("-", 10, 100.5), word("Two", 20, 100)})),
              (QStringList{QStringLiteral("- One"), QStringLiteral("- Two")}));
    // Too little overlap starts a new line; blank words are dropped.
    EXPECT_EQ(texts(pdfLinesFromWords({word(" a ", 10, 100), word("  ", 20, 300), word("b", 30, 106)})),
              (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    // A word drawn in pieces (kerning) stays whole unless the reader saw a gap or the gap is wide.
    EXPECT_EQ(texts(pdfLinesFromWords({word("rev", 10, 100, 10, false), word("enue", 29.8, 100)})),
              QStringList{QStringLiteral("revenue")});
    // The first word ends at 10 + 20 = 30. In the case before, a start at 29.8 left no gap and the
    // pieces were joined; a start at 33 leaves 3 points, which makes a space even though the
    // reader reported none.
    EXPECT_EQ(texts(pdfLinesFromWords({word("a", 10, 100, 10, false), word("b", 33, 100)})),
              QStringList{QStringLiteral("a b")});
    // Tops 4 apart on words 10 high share 6 of the 10 points, enough for one line. The earlier
    // pair with tops at 100 and 106 shares 4 and is split.
    EXPECT_EQ(texts(pdfLinesFromWords({word("a", 10, 100), word("b", 30, 104)})), QStringList{QStringLiteral("a b")});
}

TEST(PdfLines, ParagraphsFromGapsAndIndents)
{
    // Lines 10 pt high, 12 pt apart; x is the left edge.
    const auto line = [](const char *text, double x, double y, double height = 10) {
        return PdfTextLine{QString::fromUtf8(text), QRectF(x, y, 200, height), height};
    };
    // With a usual step of 12, the step of 15.6 before c makes a paragraph in "gap". In "indent"
    // the steps are equal, and the start at 97 instead of 72 does it. Lines hanging at 82 under a
    // bullet at 72 belong to the bullet, and a title far to the right at 250 is no paragraph
    // indent, so neither gets a blank line.
    struct Case {
        const char *name;
        QList<PdfTextLine> lines;
        const char *expected;
    } cases[] = {
        {"gap", {line("a", 72, 100), line("b", 72, 112), line("c", 72, 127.6), line("d", 72, 139.6)}, "a\nb\n\nc\nd"},
        {"indent", {line("a", 97, 100), line("b", 72, 112), line("c", 97, 124), line("d", 72, 136)}, "a\nb\n\nc\nd"},
        {"hangingBullet",
         {line("- one", 72, 100), line("wraps", 82, 112), line("on", 82, 124), line("- two", 72, 136)},
         "- one\nwraps\non\n- two"},
        {"centredLine",
         {line("a", 72, 100), line("b", 72, 112), line("Title", 250, 124), line("c", 72, 136)},
         "a\nb\nTitle\nc"},
        {"biggerHeading", {line("Heading", 72, 80, 20), line("a", 72, 112), line("b", 72, 124)}, "Heading\n\na\nb"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(pdfPageTexts({c.lines}), QStringList{QString::fromUtf8(c.expected)}) << c.name;
    // Single lines kept apart by blank lines, with no wrapped line to learn the distance from: more
    // than two and a half line heights apart is a new paragraph.
    EXPECT_EQ(pdfPageTexts({{line("a", 72, 100), line("b", 72, 130), line("c", 72, 160)}}),
              QStringList{QStringLiteral("a\n\nb\n\nc")});
}

TEST(PdfImport, HandWrittenReportLosesHeadersFootersAndPageNumbers)
{
    const QStringList header{"ACME", "Quarterly", "Review"};
    // The same header tops all three pages, which marks it as no part of the text, while the
    // footers differ in form: "- 1 -", "Page 2" and "3".
    QList<PdfFixtureWord> page1 = pdfLines({header,
                                            {"Revenue", "grew", "strongly", "in", "the"},
                                            {"third", "quarter."},
                                            {"-", "First", "point"},
                                            {"-", "Second", "point"}});
    // Here y counts up from the foot of the page, as PDF itself does, so 40 lies near the bottom
    // edge.
    page1 += {{290, 40, "-"}, {305, 40, "1"}, {320, 40, "-"}}; // a footer drawn in three pieces
    // "Page 3 of 10" looks like a page number but stands in the body, above the real footer, so it
    // has to stay.
    QList<PdfFixtureWord> page2 = pdfLines({header, {"Costs", "stayed", "flat."}, {"Page", "3", "of", "10"}});
    page2 += pdfLines({{"Page", "2"}}, 40);
    QList<PdfFixtureWord> page3 = pdfLines({header, {"Outlook", "remains", "positive."}});
    page3 += pdfLines({{"3"}}, 40);
    const ImportedDocument document =
        extractDocumentTextNow(handWrittenPdf({page1, page2, page3}), QStringLiteral("Report.pdf"));
    EXPECT_EQ(document.title, QStringLiteral("Report"));
    // Wrapped lines are joined with a space, bullets keep their lines, and the text of each page
    // starts a new paragraph.
    EXPECT_EQ(document.text, QStringLiteral("Revenue grew strongly in the third quarter.\n- First point\n- Second "
                                            "point\n\nCosts stayed flat. Page 3 of 10\n\nOutlook remains positive."));
}

TEST(PdfImport, UnreadableAndTextlessDocuments)
{
    // The right signature followed by nothing usable is a reading error, whereas a readable PDF
    // without words, as a scan would be, counts as empty.
    EXPECT_EQ(importErrorOf("%PDF-1.4 garbage", QStringLiteral("x.pdf")), QStringLiteral("PDF could not be read"));
    EXPECT_EQ(importErrorOf(handWrittenPdf({{}}), QStringLiteral("scan.pdf")),
              QStringLiteral("Imported document is empty"));
}

namespace {

// Long enough to wrap when set, so that joining lines is tested along with finding paragraphs.
// "revenue" is needed for the kerning case.
const QStringList englishParagraphs{
    QStringLiteral("Last quarter the company grew revenue by twelve percent while keeping costs flat, and the team "
                   "shipped three releases that customers asked for during the spring."),
    QStringLiteral("Next year we will open two new offices, hire engineers for the platform group, and invest in the "
                   "tools that make every release safer and faster to deliver."),
    QStringLiteral("Thank you all for the hard work; questions are welcome after the break, and the slides will be "
                   "shared with everyone this afternoon."),
};
const QStringList chineseParagraphs{
    QStringLiteral("各位同事，大家好。今天我站在讲台上，想和大家一起回顾过去一年的工作，并介绍明年的计划与目标。"),
    QStringLiteral("第三季度我们的收入增长了百分之十二，成本保持稳定，团队按时发布了三个版本，客户的反馈非常积极。"),
    QStringLiteral("明年我们将继续调整产品方向，加强平台建设，让每一次发布都更加安全和高效。谢谢大家的辛勤付出。"),
};

// Puts the macro on a line of its own before each paragraph, where groff looks for requests. setup
// goes first and has to end with a line break; a paragraph must not begin with a dot, or groff
// would take it for a request.
QString msSource(const QString &macro, const QStringList &paragraphs, const QString &setup = QString())
{
    QString source = setup;
    for (const QString &paragraph : paragraphs)
        source += macro + QLatin1Char('\n') + paragraph + QLatin1Char('\n');
    return source;
}

} // namespace

TEST(PdfImport, ToolMadeDocumentsKeepParagraphsAndWholeWords)
{
    // The narrow width makes the Chinese paragraphs wrap. At 12 points a character, the indent of
    // 24 used below is two characters.
    const QStringList chineseFont{QStringLiteral("--font=Noto Sans CJK SC 12"), QStringLiteral("--width=300"),
                                  QStringLiteral("--language=zh_CN")};
    struct Case {
        const char *name;
        // A function rather than finished bytes, so that each tool runs when its case is reached.
        std::function<QByteArray()> make;
        QStringList paragraphs;
    } cases[] = {
        // groff's ms: a gap between paragraphs (and "revenue" drawn as "rev" "enue" by kerning).
        {"groffGap", [] { return groffPdf(msSource(QStringLiteral(".LP"), englishParagraphs)); }, englishParagraphs},
        // An indented first line and no gap.
        {"groffIndent",
         [] { return groffPdf(msSource(QStringLiteral(".PP"), englishParagraphs, QStringLiteral(".nr PD 0\n"))); },
         englishParagraphs},
        // Chinese set by Pango: an indent of two characters, or a blank line between paragraphs.
        {"pangoIndent",
         [&] { return pangoPdf(chineseParagraphs.join(QLatin1Char('\n')), chineseFont + QStringList{"--indent=24"}); },
         chineseParagraphs},
        {"pangoGap", [&] { return pangoPdf(chineseParagraphs.join(QStringLiteral("\n\n")), chineseFont); },
         chineseParagraphs},
    };
    for (const Case &c : cases) {
        const ImportedDocument document = extractDocumentTextNow(c.make(), QStringLiteral("Speech.pdf"));
        // Splitting at blank lines has to give back the source paragraphs exactly: wrapped English
        // lines joined by a space, Chinese ones by nothing, and no word broken where kerning split
        // it.
        EXPECT_EQ(document.text.split(QStringLiteral("\n\n")), c.paragraphs) << c.name;
    }
}

TEST(PdfImport, RadicalsInThePdfComeBackAsTheirIdeographs)
{
    // Text set with Kangxi and supplement radicals, as a PDF writer that names a shared glyph by
    // its radical leaves it.
    const QByteArray pdf = pangoPdf(QStringLiteral("演\u2F70\u2F42稿：\u2ED3期计划"),
                                    {QStringLiteral("--font=Noto Sans CJK SC 12"), QStringLiteral("--language=zh_CN")});
    const QString text = extractDocumentTextNow(pdf, QStringLiteral("Radicals.pdf")).text;
    // Unicode normalisation would turn U+2F70 and U+2F42 into 示 and 文, but U+2ED3 has no such
    // mapping, so getting 长 takes more than that.
    EXPECT_EQ(text, QStringLiteral("演示文稿：长期计划"));
    // The range spans the supplement radicals, from 2E80, and the Kangxi radicals, up to 2FDF.
    EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("[\\x{2E80}-\\x{2FDF}]"))));
}
