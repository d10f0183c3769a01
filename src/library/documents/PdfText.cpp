#include "library/documents/PdfText.h"

#include <QHash>
#include <QMap>

namespace {

// Distances in heights of the text (its font's line).
// A word gap the reader did not mark: wider than this.
constexpr double unmarkedWordGap = 0.25;
// A paragraph's first line is indented by at least this, at most by the second (further in, a line
// is centred or set apart rather than indented).
constexpr double minIndent = 0.75;
constexpr double maxIndent = 7;
// Lines further apart than this times the usual distance of lines of their height start a
// paragraph, and so do lines further apart than the second.
constexpr double paragraphGapRatio = 1.25;
constexpr double paragraphGap = 2.5;

// Lines of one height, in half points.
int heightKey(const PdfTextLine &line)
{
    return qRound(line.height * 2);
}

// The smallest distance between the centres of two successive lines of one height, per height.
QHash<int, double> usualLineDistances(const QList<QList<PdfTextLine>> &pages)
{
    QHash<int, double> distances;
    for (const QList<PdfTextLine> &lines : pages) {
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const PdfTextLine &above = lines.at(i - 1);
            const PdfTextLine &line = lines.at(i);
            const double distance = line.box.center().y() - above.box.center().y();
            if (heightKey(above) != heightKey(line) || distance < 0.5 * line.height)
                continue;
            const auto found = distances.constFind(heightKey(line));
            if (found == distances.cend() || distance < *found)
                distances.insert(heightKey(line), distance);
        }
    }
    return distances;
}

// The left edge most lines of the page start at (the smaller one of a tie).
double usualLeftEdge(const QList<PdfTextLine> &lines)
{
    QMap<int, int> counts;
    for (const PdfTextLine &line : lines)
        ++counts[qRound(line.box.left())];
    int best = 0;
    int bestCount = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > bestCount) {
            best = it.key();
            bestCount = it.value();
        }
    }
    return best;
}

bool startsParagraph(const PdfTextLine &above, const PdfTextLine &line, double leftEdge,
                     const QHash<int, double> &usualDistances)
{
    const double height = line.height;
    const double distance = line.box.center().y() - above.box.center().y();
    const double usual = qMax(usualDistances.value(heightKey(above)), usualDistances.value(heightKey(line)));
    if (distance > paragraphGap * height || (usual > 0 && distance > paragraphGapRatio * usual))
        return true;
    const double indent = line.box.left() - leftEdge;
    const bool indented = indent >= minIndent * height && indent <= maxIndent * height;
    return indented && above.box.left() < line.box.left() - minIndent * height / 2 && !isBulletLine(above.text);
}

} // namespace

QList<PdfTextLine> pdfLinesFromWords(const QList<PdfWord> &words)
{
    QList<PdfTextLine> lines;
    PdfTextLine current;
    const PdfWord *previous = nullptr;
    for (const PdfWord &word : words) {
        const QString text = trimImportedText(word.text);
        if (text.isEmpty())
            continue;
        const QRectF box = word.box.normalized();
        bool continues = false;
        if (previous) {
            const double overlap = qMin(current.box.bottom(), box.bottom()) - qMax(current.box.top(), box.top());
            const double smallerHeight = qMin(current.box.height(), box.height());
            continues = overlap >= smallerHeight / 2 && box.left() >= previous->box.normalized().left();
        }
        if (continues) {
            const double gap = box.left() - previous->box.normalized().right();
            if (previous->spaceAfter || gap > unmarkedWordGap * qMax(current.height, box.height()))
                current.text += QLatin1Char(' ');
            current.text += text;
            current.box |= box;
            current.height = qMax(current.height, box.height());
        } else {
            if (previous)
                lines.append(current);
            current = {text, box, box.height()};
        }
        previous = &word;
    }
    if (previous)
        lines.append(current);
    return lines;
}

QStringList pdfPageTexts(const QList<QList<PdfTextLine>> &pages)
{
    const QHash<int, double> usualDistances = usualLineDistances(pages);
    QStringList texts;
    texts.reserve(pages.size());
    for (const QList<PdfTextLine> &lines : pages) {
        const double leftEdge = usualLeftEdge(lines);
        QStringList page;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0 && startsParagraph(lines.at(i - 1), lines.at(i), leftEdge, usualDistances))
                page.append(QString());
            page.append(lines.at(i).text);
        }
        texts.append(page.join(QLatin1Char('\n')));
    }
    return texts;
}

QStringList extractPdfPageTexts(const QByteArray &bytes, const PdfReadControl &control)
{
    // Each page becomes lines as it arrives: the words of the whole document are never held.
    QList<QList<PdfTextLine>> pages;
    PdfReaderProcess().read(
        bytes,
        [&](int index, int pageCount, QList<PdfWord> words) {
            pages.append(pdfLinesFromWords(words));
            if (control.progress)
                control.progress(index + 1, pageCount);
        },
        control.cancel);
    return pdfPageTexts(pages);
}

QString extractPdfText(const QByteArray &bytes, const ImportCleanupOptions &options, const PdfReadControl &control)
{
    return cleanPdfPages(extractPdfPageTexts(bytes, control), options);
}
