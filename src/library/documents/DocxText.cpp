#include "library/documents/DocxText.h"

#include "library/documents/DocumentImportErrors.h"
#include "library/documents/DocumentReaderLibrary.h"

#include <QStringDecoder>
#include <QXmlStreamReader>
#include <vector>

namespace {

// The body must be valid UTF-8 (the XML reader itself would replace bad bytes).
void checkStrictUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        throw DocumentFormatError(QStringLiteral("Invalid UTF-8 in DOCX body"));
}

QString documentTypeRefusal()
{
    // Entities declared there could expand a few bytes into gigabytes of text, which the reader
    // would hold at once; Office documents have none.
    return QStringLiteral("DOCX body must not declare a document type");
}

qsizetype endOf(const QByteArray &xml, qsizetype from, const char *terminator)
{
    const qsizetype at = xml.indexOf(terminator, from);
    return at < 0 ? xml.size() : at + qsizetype(qstrlen(terminator));
}

// Counts the attributes of each start tag in the raw bytes before the XML reader sees them: the
// reader checks each attribute against every other one of its element, so 100,000 of them on one
// element would take it minutes. An attribute is an "=" outside quoted values; comments, CDATA
// sections and processing instructions are passed over.
void checkAttributeCounts(const QByteArray &xml)
{
    const qsizetype size = xml.size();
    qsizetype at = 0;
    while ((at = xml.indexOf('<', at)) >= 0) {
        ++at;
        const QByteArrayView rest = QByteArrayView(xml).sliced(at);
        if (rest.startsWith("?")) {
            at = endOf(xml, at, "?>");
        } else if (rest.startsWith("!--")) {
            at = endOf(xml, at + 3, "-->");
        } else if (rest.startsWith("![CDATA[")) {
            at = endOf(xml, at, "]]>");
        } else if (rest.startsWith("!DOCTYPE")) {
            throw DocumentFormatError(documentTypeRefusal());
        } else if (!rest.startsWith("/") && !rest.startsWith("!")) {
            int attributes = 0;
            char quote = 0;
            for (; at < size; ++at) {
                const char c = xml.at(at);
                if (quote) {
                    if (c == quote)
                        quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '=') {
                    if (++attributes > maxDocxElementAttributes)
                        throw DocumentFormatError(QStringLiteral("DOCX body has an element with too many attributes"));
                } else if (c == '>') {
                    break;
                }
            }
        }
    }
}

struct DocxParagraph {
    QString text;
    bool isListItem = false;
};

// A paragraph still open while the reader walks its descendants.
struct OpenParagraph {
    size_t index; // in the pending paragraphs
    int depth;
    bool firstChildSeen = false;
    bool inProperties = false; // inside the paragraph's own "pPr" (its first child)
};

QString cleanDocxParagraph(const DocxParagraph &paragraph, const ImportCleanupOptions &options)
{
    QString text = normalizeImportedText(paragraph.text);
    if (options.joinHyphenation)
        text = joinHyphenatedWords(text);
    // A list item keeps its manual line breaks.
    text = (options.mergeLines && !paragraph.isListItem) ? mergeLinesIntoParagraphs(text) : tidyLines(text);
    if (paragraph.isListItem)
        text = QStringLiteral("- ") + trimImportedTextStart(text);
    return trimImportedText(text);
}

bool isBlank(const QString &text)
{
    return trimImportedText(text).isEmpty();
}

// Reads the body's paragraphs and runs in document order. Text belongs to the innermost open
// paragraph only: counted for every enclosing paragraph too, nested paragraphs would multiply
// the text with each level. Each outermost paragraph is cleaned as soon as it closes, so only
// the cleaned text and the paragraphs of one outermost paragraph are held. Names are compared by
// their local part only.
class DocxReader
{
public:
    explicit DocxReader(const ImportCleanupOptions &options) : m_options(options) {}

    QString read(const QByteArray &xml);

private:
    void startElement(QStringView name);
    void endElement();
    void appendToParagraph(QStringView text);
    void appendRun(QStringView text);
    void flushParagraphs();

    const ImportCleanupOptions m_options;
    std::vector<DocxParagraph> m_pending; // paragraphs of the open outermost paragraph
    std::vector<OpenParagraph> m_open;
    // Open paragraphs whose properties are being read and which are not list items yet.
    std::vector<size_t> m_readingProperties;
    std::vector<bool> m_openIsText; // per open element: is it a "t"
    // The open mc:AlternateContent elements: their depth, and whether a branch held text.
    struct Alternatives {
        int depth;
        bool taken = false;
        qsizetype textRunsBefore = 0; // m_textRuns when the open branch started
    };
    std::vector<Alternatives> m_alternatives;
    int m_skipDepth = -1;     // the depth of the branch being passed over, or -1
    qsizetype m_textRuns = 0; // "t" texts read that are not blank
    QString m_cleaned;        // cleaned paragraphs, one per line
    bool m_anyFilled = false;
    QString m_allRuns; // every "t" in document order, while no paragraph held text
};

QString DocxReader::read(const QByteArray &xml)
{
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
            throw DocumentFormatError(documentTypeRefusal());
        case QXmlStreamReader::StartElement:
            startElement(reader.name());
            break;
        case QXmlStreamReader::EndElement:
            endElement();
            break;
        case QXmlStreamReader::Characters:
            if (m_skipDepth < 0 && !m_openIsText.empty() && m_openIsText.back()) {
                if (!isBlank(reader.text().toString()))
                    ++m_textRuns;
                appendRun(reader.text());
                appendToParagraph(reader.text());
            }
            break;
        default:
            break;
        }
    }
    if (reader.hasError())
        throw DocumentFormatError(reader.errorString());
    flushParagraphs();
    if (m_anyFilled)
        return tidyLines(m_cleaned);
    return cleanPlainText(std::move(m_allRuns), m_options);
}

void DocxReader::startElement(QStringView name)
{
    const int depth = int(m_openIsText.size());
    // The XML reader keeps every open element; a body of nothing but start tags would cost it
    // far more than its own size.
    if (depth >= maxDocxNestingDepth)
        throw DocumentFormatError(QStringLiteral("DOCX body is nested too deeply"));
    if (m_skipDepth < 0 && !m_alternatives.empty() && depth == m_alternatives.back().depth + 1) {
        // One branch of an object's alternatives: read it unless an earlier one held text.
        Alternatives &alternatives = m_alternatives.back();
        if (alternatives.taken)
            m_skipDepth = depth;
        else
            alternatives.textRunsBefore = m_textRuns;
    }
    if (m_skipDepth >= 0) {
        m_openIsText.push_back(false);
        return;
    }
    if (name == QLatin1String("AlternateContent"))
        m_alternatives.push_back({depth});
    if (!m_open.empty()) {
        // Only the innermost open paragraph can be this element's parent.
        OpenParagraph &innermost = m_open.back();
        if (depth == innermost.depth + 1 && !innermost.firstChildSeen) {
            innermost.firstChildSeen = true;
            innermost.inProperties = name == QLatin1String("pPr");
            if (innermost.inProperties && !m_pending[innermost.index].isListItem)
                m_readingProperties.push_back(m_open.size() - 1);
        } else if (name == QLatin1String("numPr")) {
            // Numbering anywhere in the properties makes a list item of every paragraph whose
            // properties hold it.
            for (const size_t open : m_readingProperties)
                m_pending[m_open[open].index].isListItem = true;
            m_readingProperties.clear();
        }
    }
    if (name == QLatin1String("tab"))
        appendToParagraph(u" ");
    else if (name == QLatin1String("br") || name == QLatin1String("cr"))
        appendToParagraph(u"\n");
    m_openIsText.push_back(name == QLatin1String("t"));
    if (name == QLatin1String("p")) {
        m_pending.push_back({});
        m_open.push_back({m_pending.size() - 1, depth});
    }
}

void DocxReader::endElement()
{
    m_openIsText.pop_back();
    const int depth = int(m_openIsText.size());
    if (m_skipDepth >= 0) {
        if (depth == m_skipDepth)
            m_skipDepth = -1;
        return;
    }
    if (!m_alternatives.empty()) {
        Alternatives &alternatives = m_alternatives.back();
        if (depth == alternatives.depth)
            m_alternatives.pop_back();
        else if (depth == alternatives.depth + 1 && m_textRuns > alternatives.textRunsBefore)
            alternatives.taken = true;
    }
    if (m_open.empty())
        return;
    OpenParagraph &innermost = m_open.back();
    if (innermost.depth == depth) {
        // A blank paragraph without filled ones inside is dropped at once.
        if (innermost.index == m_pending.size() - 1 && isBlank(m_pending.back().text))
            m_pending.pop_back();
        m_open.pop_back();
        if (m_open.empty())
            flushParagraphs();
    } else if (depth == innermost.depth + 1 && innermost.inProperties) {
        innermost.inProperties = false;
        if (!m_readingProperties.empty() && m_readingProperties.back() == m_open.size() - 1)
            m_readingProperties.pop_back();
    }
}

void DocxReader::appendToParagraph(QStringView text)
{
    if (m_open.empty())
        return;
    m_pending[m_open.back().index].text += text;
}

void DocxReader::appendRun(QStringView text)
{
    if (m_anyFilled)
        return;
    m_allRuns += text;
}

void DocxReader::flushParagraphs()
{
    for (const DocxParagraph &paragraph : m_pending) {
        if (isBlank(paragraph.text))
            continue;
        if (!m_anyFilled) {
            m_anyFilled = true;
            m_allRuns = QString(); // only read when no paragraph holds text
        }
        const QString text = cleanDocxParagraph(paragraph, m_options);
        if (text.isEmpty())
            continue;
        if (!m_cleaned.isEmpty())
            m_cleaned += QLatin1Char('\n');
        m_cleaned += text;
    }
    m_pending.clear();
}

} // namespace

QString extractDocxText(const QByteArray &bytes, const ImportCleanupOptions &options)
{
    const QByteArray body = readDocxBody(bytes, maxDocxBodyBytes);
    checkStrictUtf8(body);
    checkAttributeCounts(body);
    return DocxReader(options).read(body);
}
