#include "library/documents/TextDecoding.h"

#include <QStringDecoder>
#include <algorithm>
#include <iterator>
#include <memory>
#include <optional>
#include <unicode/ucnv.h>
#include <unicode/ucsdet.h>

namespace {

// ICU's multi-byte recognisers rate a text 10 when it holds too few double-byte characters to
// judge.
constexpr int undecidedConfidence = 10;

struct Candidate {
    const char *name;
    int confidence = 0;
};

// The bytes in an ICU encoding, or nothing when a sequence is invalid, has no mapping or maps to
// the private use area (a vendor's or user's own characters, which no real text here holds).
std::optional<QString> decodeStrictly(const QByteArray &bytes, const char *encoding)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UConverter, decltype(&ucnv_close)> converter(ucnv_open(encoding, &status), &ucnv_close);
    if (U_FAILURE(status))
        return std::nullopt;
    ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    // Each byte gives at most one UTF-16 unit in these encodings; four-byte GB18030 sequences
    // give two.
    QString text(bytes.size() + 1, Qt::Uninitialized);
    const int32_t length = ucnv_toUChars(converter.get(), reinterpret_cast<UChar *>(text.data()), int32_t(text.size()),
                                         bytes.constData(), int32_t(bytes.size()), &status);
    if (U_FAILURE(status))
        return std::nullopt;
    text.truncate(length);
    if (std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() >= 0xE000 && c.unicode() <= 0xF8FF; }))
        return std::nullopt;
    return text;
}

// UTF-16 without a byte-order mark, told by its zero bytes: text mostly in Latin script has a zero
// high byte in most of its units, while UTF-8 and the legacy encodings here never hold a zero byte
// in text. Little-endian puts the zero second.
std::optional<QStringConverter::Encoding> unmarkedUtf16(const QByteArray &bytes)
{
    if (bytes.size() < 2 || bytes.size() % 2 != 0)
        return std::nullopt;
    qsizetype evenZeros = 0;
    qsizetype oddZeros = 0;
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
        evenZeros += bytes.at(i) == 0;
        oddZeros += bytes.at(i + 1) == 0;
    }
    const qsizetype units = bytes.size() / 2;
    // At least a third of the units have their zero byte on one side and none on the other.
    if (oddZeros * 3 >= units && evenZeros == 0)
        return QStringConverter::Utf16LE;
    if (evenZeros * 3 >= units && oddZeros == 0)
        return QStringConverter::Utf16BE;
    return std::nullopt;
}

// The bytes as UTF-16 or UTF-32 when a byte-order mark says so (a broken sequence becomes
// U+FFFD), or as UTF-16 when its zero bytes say so and it decodes cleanly; otherwise nothing.
std::optional<QString> decodeWideUnicode(const QByteArray &bytes)
{
    std::optional<QStringConverter::Encoding> encoding = QStringConverter::encodingForData(bytes);
    if (encoding == QStringConverter::Utf8)
        return std::nullopt;
    const bool marked = encoding.has_value();
    if (!marked)
        encoding = unmarkedUtf16(bytes);
    if (!encoding)
        return std::nullopt;
    // The decoder drops the byte-order mark.
    QStringDecoder decoder(*encoding, QStringConverter::Flag::Stateless);
    QString text = decoder(bytes);
    if (!marked && decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace

QString decodeUtf8Lenient(const QByteArray &bytes)
{
    return QString::fromUtf8(bytes);
}

QString decodeImportedText(const QByteArray &bytes)
{
    if (std::optional<QString> wide = decodeWideUnicode(bytes))
        return *std::move(wide);
    // Stateless: a sequence cut off at the end is malformed too, not left waiting for more bytes.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    const QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;

    Candidate candidates[] = {{"GB18030"}, {"Big5"}, {"Shift_JIS"}};
    int utf8Confidence = 0;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UCharsetDetector, decltype(&ucsdet_close)> detector(ucsdet_open(&status), &ucsdet_close);
    ucsdet_setText(detector.get(), bytes.constData(), int32_t(bytes.size()), &status);
    int32_t count = 0;
    const UCharsetMatch **matches = ucsdet_detectAll(detector.get(), &count, &status);
    for (int32_t i = 0; U_SUCCESS(status) && i < count; ++i) {
        const char *name = ucsdet_getName(matches[i], &status);
        const int confidence = ucsdet_getConfidence(matches[i], &status);
        if (U_FAILURE(status))
            break;
        if (qstrcmp(name, "UTF-8") == 0)
            utf8Confidence = confidence;
        for (Candidate &candidate : candidates) {
            if (qstrcmp(name, candidate.name) == 0)
                candidate.confidence = confidence;
        }
    }
    std::stable_sort(std::begin(candidates), std::end(candidates),
                     [](const Candidate &a, const Candidate &b) { return a.confidence > b.confidence; });
    const Candidate &best = candidates[0];
    if (U_SUCCESS(status) && best.confidence > undecidedConfidence && best.confidence > utf8Confidence) {
        if (std::optional<QString> legacy = decodeStrictly(bytes, best.name))
            return *legacy;
    }
    return text; // already decoded leniently: malformed sequences became U+FFFD
}
