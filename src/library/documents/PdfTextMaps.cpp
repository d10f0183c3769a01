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

// One "<first> <last> <target>" or "<first> <last> [<target> ...]" line of a bfrange section.
struct RangeLine {
    uint first = 0;
    uint last = 0;
    QList<char32_t> targets; // one per code from first to last
};

std::optional<RangeLine> parseRange(const QByteArray &line)
{
    static const QRegularExpression pattern(
        QStringLiteral("^<([0-9A-Fa-f]{4})> <([0-9A-Fa-f]{4})> (\\[.*\\]|<[0-9A-Fa-f]+>)\\s*$"));
    const QRegularExpressionMatch match = pattern.match(QString::fromLatin1(line));
    if (!match.hasMatch())
        return std::nullopt;
    RangeLine range;
    range.first = match.captured(1).toUInt(nullptr, 16);
    range.last = match.captured(2).toUInt(nullptr, 16);
    if (range.last < range.first)
        return std::nullopt;
    const QString targets = match.captured(3);
    static const QRegularExpression hex(QStringLiteral("<([0-9A-Fa-f]+)>"));
    QList<char32_t> codes;
    for (auto it = hex.globalMatch(targets); it.hasNext();) {
        const std::optional<char32_t> code = readCode(it.next().captured(1).toLatin1());
        if (!code)
            return std::nullopt;
        codes.append(*code);
    }
    const qsizetype count = qsizetype(range.last - range.first + 1);
    if (targets.startsWith(QLatin1Char('['))) {
        if (codes.size() != count)
            return std::nullopt;
        range.targets = codes;
    } else {
        // Successive codes map to successive code points.
        for (qsizetype i = 0; i < count; ++i)
            range.targets.append(codes.first() + char32_t(i));
    }
    return range;
}

QByteArray hexCode(uint code)
{
    return QByteArray::number(code, 16).toUpper().rightJustified(4, '0');
}

// The program with its bfrange entries rewritten, or nothing when it is not in the writer's form
// or nothing changes.
std::optional<QByteArray> repairProgram(const QByteArray &program, const PdfTextMapRepair &repair)
{
    QList<QByteArray> lines = program.split('\n');
    QList<std::pair<qsizetype, RangeLine>> ranges;
    bool inRange = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray &line = lines.at(i);
        if (line.endsWith("beginbfrange")) {
            inRange = true;
        } else if (line == "endbfrange") {
            inRange = false;
        } else if (inRange) {
            std::optional<RangeLine> range = parseRange(line);
            if (!range)
                return std::nullopt;
            ranges.append({i, *range});
        }
    }
    QSet<char32_t> mapped;
    for (const auto &[index, range] : ranges)
        mapped.unite(QSet<char32_t>(range.targets.cbegin(), range.targets.cend()));

    bool changed = false;
    for (const auto &[index, range] : ranges) {
        QList<QString> texts;
        bool rangeChanged = false;
        for (const char32_t target : range.targets) {
            const std::optional<QString> replacement = target ? repair(target, mapped) : std::nullopt;
            rangeChanged = rangeChanged || replacement.has_value();
            texts.append(replacement ? *replacement : QString::fromUcs4(&target, 1));
        }
        if (!rangeChanged)
            continue;
        changed = true;
        QByteArray line = "<" + hexCode(range.first) + "> <" + hexCode(range.last) + "> [";
        for (const QString &text : texts)
            line += utf16Hex(text) + " ";
        lines[index] = line + "]";
    }
    if (!changed)
        return std::nullopt;
    return lines.join('\n');
}

} // namespace

QByteArray repairPdfTextMaps(const QByteArray &pdf, const PdfTextMapRepair &repair)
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
        const std::optional<QByteArray> program = repairProgram(pdf.mid(programAt, length), repair);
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
