#include "library/documents/ScriptExporter.h"

#include "core/BackgroundTask.h"
#include "library/documents/ExportError.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPen>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextLength>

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
    const QSizeF pageSize(paintRect.width(), paintRect.height());
    document->setPageSize(pageSize);

    // Drawn page by page, line by line: the document's own print() would add page numbers, and
    // its clipped drawing still writes the text of lines from the pages around into the PDF.
    QPainter painter;
    if (!painter.begin(&writer))
        throw ExportError(QStringLiteral("PDF could not be rendered"));
    const double pageHeight = pageSize.height();
    const int pageCount = document->pageCount();
    struct PlacedLine {
        QTextLayout *layout;
        int line;
    };
    QList<QList<PlacedLine>> linesByPage(pageCount);
    QList<QList<double>> rulesByPage(pageCount);
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        QTextLayout *layout = block.layout();
        const double blockTop = layout->position().y();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            const int page = qBound(0, int((blockTop + line.y()) / pageHeight), pageCount - 1);
            linesByPage[page].append({layout, i});
        }
        if (block.blockFormat().hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth)) {
            const double y = blockTop + layout->boundingRect().center().y();
            rulesByPage[qBound(0, int(y / pageHeight), pageCount - 1)].append(y);
        }
    }
    QPen rulePen(QColor(117, 117, 117));
    rulePen.setWidthF(writer.resolution() / 72.0);
    for (int page = 0; page < pageCount; ++page) {
        if (page > 0)
            writer.newPage();
        painter.save();
        painter.translate(0, -page * pageHeight);
        for (const PlacedLine &placed : linesByPage.at(page))
            placed.layout->lineAt(placed.line).draw(&painter, placed.layout->position());
        painter.setPen(rulePen);
        for (const double y : rulesByPage.at(page))
            painter.drawLine(QPointF(0, y), QPointF(pageSize.width(), y));
        painter.restore();
    }
    painter.end();
    return bytes;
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

QString ScriptExporter::writePdfExportFileNow(const OraScript &script) const
{
    const QString folder = QDir::tempPath();
    if (!QDir(folder).exists())
        throw ExportError(QStringLiteral("Temporary directory not found: ") + folder);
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
