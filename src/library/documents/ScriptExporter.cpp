#include "library/documents/ScriptExporter.h"

#include "core/BackgroundTask.h"
#include "library/documents/ExportError.h"
#include "library/documents/PdfTextMaps.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGlyphRun>
#include <QHash>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPen>
#include <QRawFont>
#include <QSet>
#include <QStandardPaths>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextLength>
#include <algorithm>
#include <unistd.h>

namespace {

QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// Appends one block; the document's first (empty) block takes the first one.
class PageBuilder
{
public:
    PageBuilder(QTextDocument &document, double pixelsPerPoint) : m_cursor(&document), m_pixelsPerPoint(pixelsPerPoint)
    {
    }

    double points(double value) const { return value * m_pixelsPerPoint; }

    void add(const QString &text, const QTextBlockFormat &block, const QTextCharFormat &chars)
    {
        if (m_first) {
            m_cursor.setBlockFormat(block);
            m_cursor.setBlockCharFormat(chars);
            m_first = false;
        } else {
            m_cursor.insertBlock(block, chars);
        }
        m_cursor.insertText(text, chars);
    }

    // Each line a block of its own; the gap goes below the last one only.
    void addLines(const QString &text, QTextBlockFormat block, const QTextCharFormat &chars, double gapBelow)
    {
        const QStringList lines = text.split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < lines.size(); ++i) {
            block.setBottomMargin(i == lines.size() - 1 ? points(gapBelow) : 0);
            add(lines.at(i), block, chars);
        }
    }

private:
    QTextCursor m_cursor;
    double m_pixelsPerPoint;
    bool m_first = true;
};

QTextCharFormat textFormat(double pointSize, const QColor &color = QColor(), bool bold = false)
{
    QTextCharFormat format;
    format.setFontPointSize(pointSize);
    if (bold)
        format.setFontWeight(QFont::Bold);
    if (color.isValid())
        format.setForeground(color);
    return format;
}

QPageLayout exportPageLayout()
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(40, 40, 40, 40), QPageLayout::Point);
}

struct PlacedLine {
    QTextLayout *layout;
    int line;
};

// What moves to a new page as a whole: one line, or the rule with the info lines. y in the
// document laid out as one long page.
struct ExportPiece {
    double top = 0;
    double bottom = 0;
    QList<PlacedLine> lines;
    QList<double> rules;
    bool blank = true; // no text and no rule
};

struct ExportPage {
    double top = 0;
    QList<ExportPiece> pieces;
};

// The pieces of the document: each line on its own, and the last block with a trailing ruler
// (the rule) together with every block after it.
QList<ExportPiece> exportPieces(const QTextDocument &document)
{
    QTextBlock footer;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block.blockFormat().hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth))
            footer = block;
    }
    QList<ExportPiece> pieces;
    bool inFooter = false;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QTextLayout *layout = block.layout();
        const double blockTop = layout->position().y();
        if (block == footer) {
            inFooter = true;
            pieces.append({blockTop, blockTop, {}, {}});
        }
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            const double top = blockTop + line.y();
            if (!inFooter)
                pieces.append({top, top + line.height(), {}, {}});
            ExportPiece &piece = pieces.last();
            piece.lines.append({layout, i});
            piece.bottom = qMax(piece.bottom, top + line.height());
            piece.blank = piece.blank && block.text().mid(line.textStart(), line.textLength()).trimmed().isEmpty();
        }
        if (block == footer) {
            pieces.last().rules.append(blockTop + layout->boundingRect().center().y());
            pieces.last().blank = false;
        }
    }
    return pieces;
}

// Fills pages of the given height from the top. The rule and the info lines stay together; when
// they do not fit below the text, the last line of text before them (and any blank lines after
// it) goes along, so that no page holds only them.
QList<ExportPage> paginateExport(const QTextDocument &document, double pageHeight)
{
    QList<ExportPage> pages{ExportPage{}};
    for (const ExportPiece &piece : exportPieces(document)) {
        if (piece.bottom - pages.last().top > pageHeight && !pages.last().pieces.isEmpty())
            pages.append(ExportPage{piece.top, {}});
        pages.last().pieces.append(piece);
    }
    // The footer is the last piece; nothing else on its page holds text: the last line of text
    // from the page before comes along, with the blank lines after it.
    ExportPage &last = pages.last();
    const bool footerAlone =
        std::all_of(last.pieces.cbegin(), last.pieces.cend() - 1, [](const ExportPiece &piece) { return piece.blank; });
    if (pages.size() > 1 && footerAlone) {
        ExportPage &previous = pages[pages.size() - 2];
        const auto lastText = std::find_if(previous.pieces.crbegin(), previous.pieces.crend(),
                                           [](const ExportPiece &piece) { return !piece.blank; });
        const qsizetype keep = previous.pieces.crend() - lastText - 1;
        const QList<ExportPiece> carried = previous.pieces.mid(keep);
        if (lastText != previous.pieces.crend() && last.pieces.last().bottom - carried.first().top <= pageHeight) {
            previous.pieces.resize(keep);
            last.pieces = carried + last.pieces;
            last.top = carried.first().top;
            if (previous.pieces.isEmpty())
                pages.removeAt(pages.size() - 2);
        }
    }
    return pages;
}

// Qt's PDF writer numbers each font's glyphs in the order they are first drawn (1 for the first),
// one numbering for all sizes of a face; drawing the pieces page by page repeats that order here.
struct DrawnFont {
    QRawFont font; // one of its sizes
    QString face;
    QList<quint32> glyphs;               // code k is glyphs[k - 1]
    QSet<quint32> known;                 // the same glyphs
    QHash<quint32, char32_t> characters; // glyph -> the lowest character of the document drawn with it
};

quint32 glyphOf(const QRawFont &font, char32_t c)
{
    const QList<quint32> glyphs = font.glyphIndexesForString(QString::fromUcs4(&c, 1));
    return glyphs.size() == 1 ? glyphs.first() : 0;
}

// A ligature's letters, when the document holds them all.
std::optional<QString> lettersOf(char32_t code, const QSet<char32_t> &present)
{
    if (QChar::decompositionTag(code) != QChar::Compat)
        return std::nullopt;
    const QString letters = QChar::decomposition(code);
    const QList<uint> codes = letters.toUcs4();
    if (letters.isEmpty() || !std::all_of(codes.cbegin(), codes.cend(), [&](uint c) { return present.contains(c); }))
        return std::nullopt;
    return letters;
}

// The text each glyph of the document stands for. The font whose drawing order a map follows
// (every code point written is drawn with the glyph that order gives its code) gets an entry for
// every glyph: the document's character drawn with it, or a ligature's letters. A map that follows
// no font keeps its entries, except that a code point the document does not hold becomes the
// document's character that a font draws with the same glyph, or a ligature's letters.
PdfTextMapRewrite textMapRewriteFor(const QTextDocument &document, const QList<ExportPage> &pages)
{
    QSet<char32_t> present;
    for (const char32_t c : document.toPlainText().toUcs4())
        present.insert(c);
    QList<char32_t> characters(present.cbegin(), present.cend());
    std::sort(characters.begin(), characters.end());

    QList<DrawnFont> fonts;
    for (const ExportPage &page : pages) {
        for (const ExportPiece &piece : page.pieces) {
            for (const PlacedLine &placed : piece.lines) {
                for (const QGlyphRun &run : placed.layout->lineAt(placed.line).glyphRuns()) {
                    const QString face = run.rawFont().familyName() + QLatin1Char('|') + run.rawFont().styleName();
                    auto font = std::find_if(fonts.begin(), fonts.end(),
                                             [&](const DrawnFont &known) { return known.face == face; });
                    if (font == fonts.end())
                        font = fonts.insert(fonts.end(), DrawnFont{run.rawFont(), face, {}, {}, {}});
                    for (const quint32 glyph : run.glyphIndexes()) {
                        if (!font->known.contains(glyph)) {
                            font->known.insert(glyph);
                            font->glyphs.append(glyph);
                        }
                    }
                }
            }
        }
    }
    for (DrawnFont &font : fonts) {
        for (const char32_t c : characters) {
            if (const quint32 glyph = glyphOf(font.font, c); glyph && !font.characters.contains(glyph))
                font.characters.insert(glyph, c);
        }
    }

    return [present, fonts](const QMap<uint, char32_t> &written) {
        QMap<uint, QString> text;
        for (auto it = written.cbegin(); it != written.cend(); ++it)
            text.insert(it.key(), QString::fromUcs4(&it.value(), 1));
        const auto follows = [&written](const DrawnFont &font) {
            for (auto it = written.cbegin(); it != written.cend(); ++it) {
                if (it.key() > uint(font.glyphs.size()) ||
                    glyphOf(font.font, it.value()) != font.glyphs.at(it.key() - 1))
                    return false;
            }
            return true;
        };
        const auto drawn = std::find_if(fonts.cbegin(), fonts.cend(), follows);
        if (drawn != fonts.cend()) {
            for (uint code = 1; code <= uint(drawn->glyphs.size()); ++code) {
                const auto writtenCode = written.constFind(code);
                if (writtenCode != written.cend() && present.contains(*writtenCode))
                    continue;
                if (const char32_t c = drawn->characters.value(drawn->glyphs.at(code - 1)))
                    text.insert(code, QString::fromUcs4(&c, 1));
                else if (writtenCode != written.cend())
                    text.insert(code, lettersOf(*writtenCode, present).value_or(text.value(code)));
            }
            return text;
        }
        QSet<char32_t> named(written.cbegin(), written.cend());
        for (auto it = written.cbegin(); it != written.cend(); ++it) {
            if (present.contains(it.value()))
                continue;
            for (const DrawnFont &font : fonts) {
                // A character the map names itself has a glyph of its own in that font.
                const char32_t c = font.characters.value(glyphOf(font.font, it.value()));
                if (c && !named.contains(c)) {
                    text.insert(it.key(), QString::fromUcs4(&c, 1));
                    break;
                }
            }
            if (text.value(it.key()) == QString::fromUcs4(&it.value(), 1))
                text.insert(it.key(), lettersOf(it.value(), present).value_or(text.value(it.key())));
        }
        return text;
    };
}

} // namespace

QString formatExportDate(const QDateTime &dateTime)
{
    const QDate date = dateTime.date();
    const QTime time = dateTime.time();
    return QStringLiteral("%1-%2-%3 %4:%5")
        .arg(QString::number(date.year()), twoDigits(date.month()), twoDigits(date.day()), twoDigits(time.hour()),
             twoDigits(time.minute()));
}

QString markdownExportText(const OraScript &script)
{
    QString text = QStringLiteral("# ") + script.title + QStringLiteral("\n\n");
    if (!script.description.isEmpty())
        text += QStringLiteral("> ") + script.description + QStringLiteral("\n\n");
    text += script.content;
    text += QStringLiteral("\n\n---\n*创建时间: ") + formatExportDate(script.createdAt) +
            QStringLiteral("*\n*更新时间: ") + formatExportDate(script.updatedAt) + QStringLiteral("*\n*字数: ") +
            QString::number(script.wordCount) + QStringLiteral("*\n");
    return text;
}

std::unique_ptr<QTextDocument> pdfExportPage(const OraScript &script, QPaintDevice *device)
{
    auto document = std::make_unique<QTextDocument>();
    document->documentLayout()->setPaintDevice(device);
    document->setDocumentMargin(0);
    // Block margins are in 1/96 inch; the layout scales them to the device itself.
    PageBuilder page(*document, 96.0 / 72.0);

    QTextBlockFormat titleBlock;
    titleBlock.setBottomMargin(page.points(20));
    page.addLines(script.title, titleBlock, textFormat(24, QColor(), true), 20);

    if (!script.description.isEmpty())
        page.addLines(script.description, QTextBlockFormat(), textFormat(12, QColor(97, 97, 97)), 20);

    QTextBlockFormat contentBlock;
    contentBlock.setLineHeight(150, QTextBlockFormat::ProportionalHeight);
    page.addLines(script.content, contentBlock, textFormat(14), 0);

    // The rule: an empty block with a trailing ruler, 40 pt below the content, 10 pt above the info.
    QTextBlockFormat ruleBlock;
    ruleBlock.setTopMargin(page.points(40));
    ruleBlock.setBottomMargin(page.points(10));
    ruleBlock.setProperty(QTextFormat::BlockTrailingHorizontalRulerWidth,
                          QTextLength(QTextLength::PercentageLength, 100));
    page.add(QString(), ruleBlock, textFormat(1));

    const QTextCharFormat info = textFormat(10, QColor(117, 117, 117));
    page.add(QStringLiteral("创建时间: ") + formatExportDate(script.createdAt), QTextBlockFormat(), info);
    page.add(QStringLiteral("更新时间: ") + formatExportDate(script.updatedAt), QTextBlockFormat(), info);
    page.add(QStringLiteral("字数: ") + QString::number(script.wordCount), QTextBlockFormat(), info);
    return document;
}

QByteArray renderPdfExport(const OraScript &script)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageLayout(exportPageLayout());
    writer.setTitle(script.title);
    writer.setCreator(QStringLiteral("Oratelle"));

    const std::unique_ptr<QTextDocument> document = pdfExportPage(script, &writer);
    const QRect paintRect = writer.pageLayout().paintRectPixels(writer.resolution());
    // One long page, laid out now (the layout is lazy); the pieces go onto the PDF's pages below.
    document->setTextWidth(paintRect.width());
    document->size();
    const QList<ExportPage> pages = paginateExport(*document, paintRect.height());

    // Drawn page by page, line by line: the document's own print() would add page numbers, and
    // its clipped drawing still writes the text of lines from the pages around into the PDF.
    QPainter painter;
    if (!painter.begin(&writer))
        throw ExportError(QStringLiteral("PDF could not be rendered"));
    QPen rulePen(QColor(117, 117, 117));
    rulePen.setWidthF(writer.resolution() / 72.0);
    for (qsizetype index = 0; index < pages.size(); ++index) {
        const ExportPage &page = pages.at(index);
        if (index > 0)
            writer.newPage();
        painter.save();
        painter.translate(0, -page.top);
        for (const ExportPiece &piece : page.pieces) {
            for (const PlacedLine &placed : piece.lines)
                placed.layout->lineAt(placed.line).draw(&painter, placed.layout->position());
            painter.setPen(rulePen);
            for (const double y : piece.rules)
                painter.drawLine(QPointF(0, y), QPointF(paintRect.width(), y));
        }
        painter.restore();
    }
    painter.end();
    return rewritePdfTextMaps(bytes, textMapRewriteFor(*document, pages));
}

QString exportFileName(const QString &title, const QString &extension)
{
    QString name = title;
    for (QChar &c : name) {
        const char16_t u = c.unicode();
        if (u == u'/' || u == u'\\' || u < 0x20 || u == 0x7F)
            c = QLatin1Char('_');
    }
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        name = QStringLiteral("_");
    while ((name + extension).toUtf8().size() > 255) {
        // Drop one whole character (a surrogate pair together).
        qsizetype cut = name.size() - 1;
        if (cut > 0 && name.at(cut).isLowSurrogate() && name.at(cut - 1).isHighSurrogate())
            --cut;
        name.truncate(cut);
    }
    return name + extension;
}

QString pdfExportFileName(const QString &title)
{
    return exportFileName(title, QStringLiteral(".pdf"));
}

QString exportFolder()
{
    // The user's runtime folder is the user's alone; Qt makes one (0700) where the session has none.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        throw ExportError(QStringLiteral("No private folder for exports"));
    const QString folder = QDir(runtime).filePath(QStringLiteral("oratelle-exports"));
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    QDir().mkdir(folder, ownerOnly);
    const QFileInfo info(folder);
    if (!info.isDir() || info.isSymLink() || info.ownerId() != uint(geteuid()) ||
        !QFile::setPermissions(folder, ownerOnly))
        throw ExportError(QStringLiteral("Export folder is not private: ") + folder);
    return folder;
}

QString ScriptExporter::writePdfExportFileNow(const OraScript &script) const
{
    const QString folder = exportFolder();
    const QByteArray bytes = renderPdfExport(script);
    const QString path = QDir(folder).filePath(pdfExportFileName(script.title));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        throw ExportError(QStringLiteral("Cannot write file, path = '%1' (%2)").arg(path, file.errorString()));
    file.close();
    return path;
}

QFuture<QString> ScriptExporter::writePdfExportFile(const OraScript &script) const
{
    return runInBackground([script] { return ScriptExporter().writePdfExportFileNow(script); });
}
