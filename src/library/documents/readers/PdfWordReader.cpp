// The PDF half of the document readers: the words of each page, through poppler.
#include "library/documents/readers/DocumentReaders.h"

#include "core/Log.h"

#include <memory>
#include <mutex>
#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-global.h>
#include <poppler/cpp/poppler-page.h>

namespace {

// Poppler keeps one error function for the whole process, so the once flag installs it on the
// first read, and later or concurrent reads skip it.
void routePopplerErrorsToDebugLog()
{
    static std::once_flag once;
    std::call_once(once, [] {
        poppler::set_debug_error_function(
            [](const std::string &message, void *) {
                logDebug(QString::fromStdString(message), QStringLiteral("PDF"));
            },
            nullptr);
    });
}

QString fromPopplerText(const poppler::ustring &text)
{
    // A poppler ustring holds UTF-16 code units, so the cast changes just the pointer type. The
    // length counts units: a character outside the basic plane counts as two.
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(text.data()), qsizetype(text.size()));
}

QRectF fromPopplerRect(const poppler::rectf &rect)
{
    return QRectF(rect.x(), rect.y(), rect.width(), rect.height());
}

} // namespace

int oratelleReadPdfWords(const QByteArray &bytes, QList<QList<PdfWord>> &pages, QString &failure)
{
    routePopplerErrorsToDebugLog();
    // Poppler reads from the caller's buffer without copying it, so bytes must outlive the
    // document; here the document is destroyed before the function returns.
    std::unique_ptr<poppler::document> document(
        poppler::document::load_from_raw_data(bytes.constData(), int(bytes.size())));
    if (!document) {
        failure = QStringLiteral("PDF could not be read");
        return documentFormatFailure;
    }
    if (document->is_locked()) {
        failure = QStringLiteral("PDF is password-protected");
        return documentFormatFailure;
    }
    const int pageCount = document->pages();
    pages.reserve(pageCount);
    for (int index = 0; index < pageCount; ++index) {
        std::unique_ptr<poppler::page> page(document->create_page(index));
        if (!page) {
            failure = QStringLiteral("PDF could not be read");
            return documentFormatFailure;
        }
        // A page without text still adds an empty list, so pages[i] belongs to page i when pages
        // was empty on entry.
        QList<PdfWord> words;
        for (const poppler::text_box &box : page->text_list())
            words.append({fromPopplerText(box.text()), fromPopplerRect(box.bbox()), box.has_space_after()});
        pages.append(words);
    }
    return documentRead;
}
