/*
 * Maps a file name to an import format through its extension, and cuts paths and names into the
 * parts an import shows. documentExtension lower-cases its result and importFormatForExtension
 * compares exactly, so an extension has to pass through the first before it reaches the second.
 * The list of extensions and the comparisons are kept apart: a new format needs an entry in both.
 */
#include "library/documents/DocumentImportFormat.h"

#include "library/documents/DocumentImportErrors.h"
#include "library/documents/ImportCleanup.h"

QString toString(DocumentImportFormat format)
{
    switch (format) {
    case DocumentImportFormat::txt:
        return QStringLiteral("DocumentImportFormat.txt");
    case DocumentImportFormat::markdown:
        return QStringLiteral("DocumentImportFormat.markdown");
    case DocumentImportFormat::docx:
        return QStringLiteral("DocumentImportFormat.docx");
    case DocumentImportFormat::pdf:
        return QStringLiteral("DocumentImportFormat.pdf");
    }
    return QString();
}

const QStringList &importableExtensions()
{
    static const QStringList extensions{QStringLiteral("txt"), QStringLiteral("md"), QStringLiteral("markdown"),
                                        QStringLiteral("docx"), QStringLiteral("pdf")};
    return extensions;
}

DocumentImportFormat importFormatForExtension(const QString &extension)
{
    if (extension == QLatin1String("txt"))
        return DocumentImportFormat::txt;
    if (extension == QLatin1String("md") || extension == QLatin1String("markdown"))
        return DocumentImportFormat::markdown;
    if (extension == QLatin1String("docx"))
        return DocumentImportFormat::docx;
    if (extension == QLatin1String("pdf"))
        return DocumentImportFormat::pdf;
    throw UnsupportedDocumentError(QStringLiteral("Unsupported document type: ") + extension);
}

QString documentExtension(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // "notes." has its dot at 5 and size 6, so it yields nothing; ".TXT" yields "txt".
    if (dot < 0 || dot == name.size() - 1)
        return QString();
    return name.mid(dot + 1).toLower();
}

QString documentBaseName(const QString &path)
{
    QString normalized = path;
    normalized.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const qsizetype slash = normalized.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? normalized : normalized.mid(slash + 1);
}

QString documentTitleFromFileName(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A dot at position 0 does not cut: ".txt" stays whole, while "report.v2.md" becomes
    // "report.v2".
    return trimImportedText(dot > 0 ? name.left(dot) : name);
}
