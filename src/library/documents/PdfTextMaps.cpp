#include "library/documents/PdfTextMaps.h"

#include <QList>
#include <QRegularExpression>

namespace {

// A text map as the writer puts it: a direct length, then the CMap program.
const QByteArray streamHead = "<< /Length ";
const QByteArray programStart = "/CIDInit /ProcSet findresource begin";

// "<XXXX...>": the text's UTF-16 code units, big-endian, in hex.
QByteArray utf16Hex(const QString &text)
{
    QByteArray hex = "<";
    for (const QChar unit : text)
        hex += QByteArray::number(unit.unicode(), 16).toUpper().rightJustified(4, '0');
    return hex + ">";
}

// Reads "<hex>" at position; the code (one UTF-16 unit or a pair) or nothing.
std::optional<char32_t> readCode(const QByteArray &hex)
{
    bool ok = false;
    const uint value = hex.toUInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    if (hex.size() == 4)
        return char32_t(value);
    if (hex.size() == 8 && QChar::isHighSurrogate(value >> 16) && QChar::isLowSurrogate(value & 0xFFFF))
        return QChar::surrogateToUcs4(char16_t(value >> 16), char16_t(value & 0xFFFF));
    return std::nullopt;
}

// The "<first> <last> <target>" and "<first> <last> [<target> ...]" lines of the bfrange
// sections, added to the map; false when a line is not in that form.
bool readRange(const QByteArray &line, QMap<uint, char32_t> &map)
{
    static const QRegularExpression pattern(
        QStringLiteral("^<([0-9A-Fa-f]{4})> <([0-9A-Fa-f]{4})> (\\[.*\\]|<[0-9A-Fa-f]+>)\\s*$"));
    const QRegularExpressionMatch match = pattern.match(QString::fromLatin1(line));
    if (!match.hasMatch())
        return false;
    const uint first = match.captured(1).toUInt(nullptr, 16);
    const uint last = match.captured(2).toUInt(nullptr, 16);
    const QString targets = match.captured(3);
    static const QRegularExpression hex(QStringLiteral("<([0-9A-Fa-f]+)>"));
    QList<char32_t> codes;
    for (auto it = hex.globalMatch(targets); it.hasNext();) {
        const std::optional<char32_t> code = readCode(it.next().captured(1).toLatin1());
        if (!code)
            return false;
        codes.append(*code);
    }
    if (last < first || codes.isEmpty())
        return false;
    const bool list = targets.startsWith(QLatin1Char('['));
    if (list && codes.size() != qsizetype(last - first + 1))
        return false;
    // A single target: successive codes map to successive code points.
    for (uint code = first; code <= last; ++code)
        map.insert(code, list ? codes.at(code - first) : codes.first() + (code - first));
    return true;
}

QByteArray hexCode(uint code)
{
    return "<" + QByteArray::number(code, 16).toUpper().rightJustified(4, '0') + ">";
}

// The program with its bfrange sections replaced by the rewritten map, or nothing when it is not
// in the writer's form or nothing changes.
std::optional<QByteArray> rewriteProgram(const QByteArray &program, const PdfTextMapRewrite &rewrite)
{
    const QList<QByteArray> lines = program.split('\n');
    QMap<uint, char32_t> written;
    qsizetype firstSection = -1;
    qsizetype lastSection = -1;
    qsizetype sectionLines = 0; // lines from the first section's start to the last one's end
    bool inRange = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray &line = lines.at(i);
        if (line.endsWith(" beginbfrange")) {
            inRange = true;
            firstSection = firstSection < 0 ? i : firstSection;
        } else if (line == "endbfrange" && inRange) {
            inRange = false;
            lastSection = i;
        } else if (inRange) {
            if (!readRange(line, written))
                return std::nullopt;
        } else {
            continue;
        }
        ++sectionLines;
    }
    // Nothing else may stand between the sections: they are replaced as a whole.
    if (firstSection < 0 || inRange || sectionLines != lastSection - firstSection + 1)
        return std::nullopt;
    written.remove(0); // .notdef
    const QMap<uint, QString> rewritten = rewrite(written);
    QMap<uint, QString> unchanged;
    for (auto it = written.cbegin(); it != written.cend(); ++it)
        unchanged.insert(it.key(), QString::fromUcs4(&it.value(), 1));
    if (rewritten == unchanged)
        return std::nullopt;

    QByteArrayList out = lines.mid(0, firstSection);
    // At most 100 entries a section.
    const QList<uint> codes = rewritten.keys();
    for (qsizetype start = 0; start < codes.size(); start += 100) {
        const qsizetype count = qMin<qsizetype>(100, codes.size() - start);
        out.append(QByteArray::number(count) + " beginbfchar");
        for (qsizetype i = start; i < start + count; ++i)
            out.append(hexCode(codes.at(i)) + " " + utf16Hex(rewritten.value(codes.at(i))));
        out.append("endbfchar");
    }
    out += lines.mid(lastSection + 1);
    return out.join('\n');
}

} // namespace

QByteArray rewritePdfTextMaps(const QByteArray &pdf, const PdfTextMapRewrite &rewrite)
{
    // Replaced stretches of the file: [start, end) and what takes their place.
    struct Edit {
        qsizetype start;
        qsizetype end;
        QByteArray bytes;
    };
    QList<Edit> edits;
    for (qsizetype at = pdf.indexOf(streamHead); at >= 0; at = pdf.indexOf(streamHead, at + 1)) {
        const qsizetype lengthStart = at + streamHead.size();
        const qsizetype lengthEnd = pdf.indexOf(" >>\nstream\n", lengthStart);
        if (lengthEnd < 0)
            break;
        bool ok = false;
        const qsizetype length = pdf.mid(lengthStart, lengthEnd - lengthStart).toLongLong(&ok);
        const qsizetype programAt = lengthEnd + 11; // past " >>\nstream\n"
        if (!ok || length < 0 || programAt + length > pdf.size() ||
            !pdf.mid(programAt, programStart.size()).startsWith(programStart))
            continue;
        const std::optional<QByteArray> program = rewriteProgram(pdf.mid(programAt, length), rewrite);
        if (!program)
            continue;
        edits.append(
            {at, programAt + length, streamHead + QByteArray::number(program->size()) + " >>\nstream\n" + *program});
    }
    if (edits.isEmpty())
        return pdf;

    // The cross-reference table and its start move with the edits before them.
    const auto moved = [&edits](qsizetype offset) {
        qsizetype shift = 0;
        for (const Edit &edit : edits) {
            if (edit.end <= offset)
                shift += edit.bytes.size() - (edit.end - edit.start);
        }
        return offset + shift;
    };
    const qsizetype xrefAt = pdf.lastIndexOf("\nxref\n");
    const qsizetype startAt = pdf.lastIndexOf("startxref\n");
    if (xrefAt < 0 || startAt < xrefAt)
        return pdf;
    QByteArray out;
    out.reserve(pdf.size() + 4096);
    qsizetype position = 0;
    for (const Edit &edit : edits) {
        out += pdf.mid(position, edit.start - position);
        out += edit.bytes;
        position = edit.end;
    }
    out += pdf.mid(position, xrefAt + 1 - position);

    // "xref", "0 N", then N entries of "OOOOOOOOOO GGGGG n \n" (20 bytes each).
    const qsizetype headerEnd = pdf.indexOf('\n', pdf.indexOf('\n', xrefAt + 1) + 1);
    const QList<QByteArray> header = pdf.mid(xrefAt + 1, headerEnd - xrefAt).trimmed().split('\n');
    const qsizetype count = header.size() == 2 ? header.at(1).split(' ').value(1).toLongLong() : -1;
    const qsizetype entriesAt = headerEnd + 1;
    if (count <= 0 || entriesAt + count * 20 > startAt)
        return pdf;
    out += pdf.mid(xrefAt + 1, entriesAt - xrefAt - 1);
    for (qsizetype i = 0; i < count; ++i) {
        QByteArray entry = pdf.mid(entriesAt + i * 20, 20);
        if (entry.at(17) == 'n') {
            const qsizetype offset = entry.left(10).toLongLong();
            entry.replace(0, 10, QByteArray::number(moved(offset)).rightJustified(10, '0'));
        }
        out += entry;
    }
    out += pdf.mid(entriesAt + count * 20, startAt - (entriesAt + count * 20));
    const qsizetype offsetEnd = pdf.indexOf('\n', startAt + 10);
    out += "startxref\n" +
           QByteArray::number(moved(pdf.mid(startAt + 10, offsetEnd - startAt - 10).trimmed().toLongLong()));
    out += pdf.mid(offsetEnd);
    return out;
}
