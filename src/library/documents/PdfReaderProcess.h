#pragma once
// Reads a PDF's pages in the PDF reader process (oratelle-pdf-reader), so that a document the
// PDF library aborts on, or runs out of memory or time with, ends that process and not the app.
// The program is found beside the app's libraries (ORATELLE_PDF_READER overrides it).
#include "library/documents/PdfWord.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>

class PdfReaderProcess
{
public:
    // Each page's words as they arrive: its index and the document's page count.
    using PageHandler = std::function<void(int index, int pageCount, QList<PdfWord> words)>;
    // Asked between pages and while waiting; true stops the reader.
    using CancelCheck = std::function<bool()>;

    explicit PdfReaderProcess(QString program = defaultProgram());

    static QString defaultProgram();

    // Runs the reader on bytes and hands over the pages in order; blocks the calling thread (any
    // thread, no event loop needed). Throws DocumentFormatError with the reader's text ("PDF could
    // not be read", "PDF is password-protected", "PDF holds too much text"), DocumentImportError
    // when the reader stops without an answer or cannot be started, and
    // DocumentImportCancelledError when cancel asked for it.
    void read(const QByteArray &bytes, const PageHandler &onPage, const CancelCheck &cancel = {}) const;

private:
    QString m_program;
};
