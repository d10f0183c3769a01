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

} // namespace

QString decodeUtf8Lenient(const QByteArray &bytes)
{
    return QString::fromUtf8(bytes);
}

QString decodeImportedText(const QByteArray &bytes)
{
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
