#include "library/documents/PdfText.h"

#include "core/Log.h"
#include "library/documents/DocumentImportErrors.h"

#include <memory>
#include <mutex>
#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-global.h>
#include <poppler/cpp/poppler-page.h>

namespace {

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
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(text.data()), qsizetype(text.size()));
}

QRectF fromPopplerRect(const poppler::rectf &rect)
{
    return QRectF(rect.x(), rect.y(), rect.width(), rect.height());
}

} // namespace

QStringList pdfLinesFromWords(const QList<PdfWord> &words)
{
    QStringList lines;
    QStringList current;
    double top = 0;
    double bottom = 0;
    double previousLeft = 0;
    for (const PdfWord &word : words) {
        const QString text = trimImportedText(word.text);
        if (text.isEmpty())
            continue;
        const QRectF box = word.box.normalized();
        bool continues = false;
        if (!current.isEmpty()) {
            const double overlap = qMin(bottom, box.bottom()) - qMax(top, box.top());
            const double smallerHeight = qMin(bottom - top, box.height());
            continues = overlap >= smallerHeight / 2 && box.left() >= previousLeft;
        }
        if (continues) {
            top = qMin(top, box.top());
            bottom = qMax(bottom, box.bottom());
        } else {
            if (!current.isEmpty())
                lines.append(current.join(QLatin1Char(' ')));
            current.clear();
            top = box.top();
            bottom = box.bottom();
        }
        current.append(text);
        previousLeft = box.left();
    }
    if (!current.isEmpty())
        lines.append(current.join(QLatin1Char(' ')));
    return lines;
}

QStringList extractPdfPageTexts(const QByteArray &bytes)
{
    routePopplerErrorsToDebugLog();
    std::unique_ptr<poppler::document> document(
        poppler::document::load_from_raw_data(bytes.constData(), int(bytes.size())));
    if (!document)
        throw DocumentFormatError(QStringLiteral("PDF could not be read"));
    if (document->is_locked())
        throw DocumentFormatError(QStringLiteral("PDF is password-protected"));
    QStringList pages;
    const int pageCount = document->pages();
    pages.reserve(pageCount);
    for (int index = 0; index < pageCount; ++index) {
        std::unique_ptr<poppler::page> page(document->create_page(index));
        if (!page)
            throw DocumentFormatError(QStringLiteral("PDF could not be read"));
        QList<PdfWord> words;
        for (const poppler::text_box &box : page->text_list())
            words.append({fromPopplerText(box.text()), fromPopplerRect(box.bbox())});
        pages.append(pdfLinesFromWords(words).join(QLatin1Char('\n')));
    }
    return pages;
}

QString extractPdfText(const QByteArray &bytes, const ImportCleanupOptions &options)
{
    return cleanPdfPages(extractPdfPageTexts(bytes), options);
}
