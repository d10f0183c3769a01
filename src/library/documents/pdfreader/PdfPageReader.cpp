#include "library/documents/pdfreader/PdfPageReader.h"

#include <Error.h>
#include <ErrorCodes.h>
#include <GlobalParams.h>
#include <PDFDoc.h>
#include <Stream.h>
#include <TextOutputDev.h>
#include <mutex>

namespace {

void preparePoppler()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (!globalParams)
            globalParams = std::make_unique<GlobalParams>();
        // Broken documents are common; what poppler makes of them is no message for anyone.
        setErrorCallback([](ErrorCategory, Goffset, const char *) {});
    });
}

QString tooMuchText()
{
    return QStringLiteral("PDF holds too much text");
}

// Collects the page's text as poppler's text output does, but stops taking characters once the
// page has drawn more than its limit; the page's drawing then stops at poppler's next check.
class LimitedTextOutputDev : public TextOutputDev
{
public:
    explicit LimitedTextOutputDev(qsizetype limit) : TextOutputDev(nullptr, false, 0, false, false), m_left(limit) {}

    bool isFull() const { return m_full; }

    void drawChar(GfxState *state, double x, double y, double dx, double dy, double originX, double originY,
                  CharCode code, int nBytes, const Unicode *unicode, int unicodeLength) override
    {
        m_left -= qMax(unicodeLength, 1);
        if (m_left < 0) {
            m_full = true;
            return;
        }
        TextOutputDev::drawChar(state, x, y, dx, dy, originX, originY, code, nBytes, unicode, unicodeLength);
    }

    static bool shouldStop(void *device) { return static_cast<LimitedTextOutputDev *>(device)->m_full; }

private:
    qsizetype m_left;
    bool m_full = false;
};

} // namespace

PdfPageReader::PdfPageReader(QByteArray bytes) : m_bytes(std::move(bytes))
{
    preparePoppler();
    auto *stream = new MemStream(m_bytes.constData(), 0, m_bytes.size(), Object(objNull));
    m_document = std::make_unique<PDFDoc>(stream); // owns the stream
    if (!m_document->isOk()) {
        if (m_document->getErrorCode() == errEncrypted)
            throw PdfPageReaderFailure(QStringLiteral("PDF is password-protected"));
        throw PdfPageReaderFailure(QStringLiteral("PDF could not be read"));
    }
    m_pageCount = qMax(m_document->getNumPages(), 0);
}

PdfPageReader::~PdfPageReader() = default;

QList<PdfWord> PdfPageReader::pageWords(int index)
{
    LimitedTextOutputDev device(qMin(maxPageTextUnits, maxDocumentTextUnits - m_documentUnits));
    // The document's own cross-reference table: a copy per page would make reading a document
    // take time in the square of its length.
    m_document->displayPageSlice(&device, index + 1, 72, 72, 0, false, false, false, -1, -1, -1, -1,
                                 &LimitedTextOutputDev::shouldStop, &device);
    if (device.isFull())
        throw PdfPageReaderFailure(tooMuchText());
    QList<PdfWord> words;
    const std::unique_ptr<TextWordList> list = device.makeWordList();
    if (!list)
        return words;
    words.reserve(list->getLength());
    for (int i = 0; i < list->getLength(); ++i) {
        const TextWord *word = list->get(i);
        const std::unique_ptr<GooString> text(word->getText());
        double xMin = 0;
        double yMin = 0;
        double xMax = 0;
        double yMax = 0;
        word->getBBox(&xMin, &yMin, &xMax, &yMax);
        PdfWord pdfWord{QString::fromUtf8(text->c_str(), qsizetype(text->getLength())),
                        QRectF(xMin, yMin, xMax - xMin, yMax - yMin), word->hasSpaceAfter()};
        m_documentUnits += pdfWord.text.size();
        words.append(std::move(pdfWord));
    }
    return words;
}
