#include "library/documents/DocxText.h"

#include "library/documents/DocumentImportErrors.h"

#include <QStringDecoder>
#include <QXmlStreamReader>
#include <memory>
#include <vector>
#include <zip.h>

namespace {

struct ZipArchiveCloser {
    void operator()(zip_t *archive) const { zip_discard(archive); }
};
struct ZipFileCloser {
    void operator()(zip_file_t *file) const { zip_fclose(file); }
};

QString zipErrorText(zip_error_t *error)
{
    return QString::fromUtf8(zip_error_strerror(error));
}

// Inflates "word/document.xml", refusing bodies beyond maxDocxBodyBytes whatever the archive
// declares (the declared size can lie, so the inflated bytes are counted too).
QByteArray readDocxBody(const QByteArray &bytes)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *source = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
    if (!source) {
        const QString text = zipErrorText(&error);
        zip_error_fini(&error);
        throw DocumentImportError(text);
    }
    std::unique_ptr<zip_t, ZipArchiveCloser> archive(zip_open_from_source(source, ZIP_RDONLY, &error));
    if (!archive) {
        zip_source_free(source);
        const QString text = zipErrorText(&error);
        zip_error_fini(&error);
        throw DocumentImportError(text);
    }
    zip_error_fini(&error);

    const zip_int64_t index = zip_name_locate(archive.get(), "word/document.xml", 0);
    if (index < 0)
        throw DocumentFormatError(QStringLiteral("DOCX body not found"));
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive.get(), zip_uint64_t(index), 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE) &&
        stat.size > zip_uint64_t(maxDocxBodyBytes))
        throw DocumentFormatError(QStringLiteral("DOCX body is too large"));

    std::unique_ptr<zip_file_t, ZipFileCloser> file(zip_fopen_index(archive.get(), zip_uint64_t(index), 0));
    if (!file)
        throw DocumentImportError(QString::fromUtf8(zip_strerror(archive.get())));
    QByteArray body;
    if (stat.valid & ZIP_STAT_SIZE)
        body.reserve(qsizetype(stat.size));
    char chunk[64 * 1024];
    for (;;) {
        const zip_int64_t read = zip_fread(file.get(), chunk, sizeof chunk);
        if (read < 0)
            throw DocumentImportError(QString::fromUtf8(zip_file_strerror(file.get())));
        if (read == 0)
            break;
        if (body.size() + read > maxDocxBodyBytes)
            throw DocumentFormatError(QStringLiteral("DOCX body is too large"));
        body.append(chunk, qsizetype(read));
    }
    return body;
}

// The body must be valid UTF-8 (the XML reader itself would replace bad bytes).
void checkStrictUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        throw DocumentFormatError(QStringLiteral("Invalid UTF-8 in DOCX body"));
}

struct DocxParagraph {
    QString text;
    bool isListItem = false;
};

// A paragraph still open while the reader walks its descendants.
struct OpenParagraph {
    qsizetype index;
    int depth;
    bool firstChildSeen = false;
    bool inProperties = false; // inside the paragraph's own "pPr" (its first child)
};

struct DocxContent {
    std::vector<DocxParagraph> paragraphs;
    QString allRuns; // every "t" in document order, for documents without a filled paragraph
};

// Collects every "p" at any depth in document order; a nested paragraph's text also counts for
// the paragraphs around it. Names are compared by their local part only.
DocxContent readDocxContent(const QByteArray &xml)
{
    DocxContent content;
    std::vector<OpenParagraph> open;
    std::vector<bool> openIsText; // per open element: is it a "t"
    QXmlStreamReader reader(xml);
    const auto appendToOpen = [&](const QString &text) {
        for (const OpenParagraph &paragraph : open)
            content.paragraphs[size_t(paragraph.index)].text += text;
    };
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            const QStringView name = reader.name();
            const int depth = int(openIsText.size());
            for (OpenParagraph &paragraph : open) {
                if (depth == paragraph.depth + 1 && !paragraph.firstChildSeen) {
                    paragraph.firstChildSeen = true;
                    paragraph.inProperties = name == QLatin1String("pPr");
                } else if (paragraph.inProperties && name == QLatin1String("numPr")) {
                    content.paragraphs[size_t(paragraph.index)].isListItem = true;
                }
            }
            if (name == QLatin1String("tab"))
                appendToOpen(QStringLiteral(" "));
            else if (name == QLatin1String("br") || name == QLatin1String("cr"))
                appendToOpen(QStringLiteral("\n"));
            openIsText.push_back(name == QLatin1String("t"));
            if (name == QLatin1String("p")) {
                content.paragraphs.push_back({});
                open.push_back({qsizetype(content.paragraphs.size() - 1), depth});
            }
            break;
        }
        case QXmlStreamReader::EndElement: {
            openIsText.pop_back();
            const int depth = int(openIsText.size());
            if (!open.empty() && open.back().depth == depth) {
                open.pop_back();
            }
            for (OpenParagraph &paragraph : open) {
                if (depth == paragraph.depth + 1)
                    paragraph.inProperties = false;
            }
            break;
        }
        case QXmlStreamReader::Characters:
            if (!openIsText.empty() && openIsText.back()) {
                const QString text = reader.text().toString();
                content.allRuns += text;
                appendToOpen(text);
            }
            break;
        default:
            break;
        }
    }
    if (reader.hasError())
        throw DocumentFormatError(reader.errorString());
    return content;
}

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

} // namespace

QString extractDocxText(const QByteArray &bytes, const ImportCleanupOptions &options)
{
    const QByteArray body = readDocxBody(bytes);
    checkStrictUtf8(body);
    const DocxContent content = readDocxContent(body);
    QStringList cleaned;
    bool anyFilled = false;
    for (const DocxParagraph &paragraph : content.paragraphs) {
        if (trimImportedText(paragraph.text).isEmpty())
            continue;
        anyFilled = true;
        const QString text = cleanDocxParagraph(paragraph, options);
        if (!text.isEmpty())
            cleaned.append(text);
    }
    if (anyFilled)
        return tidyLines(cleaned.join(QLatin1Char('\n')));
    return cleanPlainText(content.allRuns, options);
}
