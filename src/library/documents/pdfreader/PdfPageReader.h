#pragma once
// Reads the words of a PDF's pages with poppler, one page at a time, within limits: what a page
// may draw and what the whole document may yield. Runs in the PDF reader process, which the app
// starts for each PDF it imports, so that a document poppler cannot cope with ends that process
// and not the app (library/documents/PdfReaderProcess.h).
#include "library/documents/PdfWord.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>
#include <stdexcept>

class PDFDoc;

// A document that cannot be read, with the text the import shows.
class PdfPageReaderFailure : public std::runtime_error
{
public:
    explicit PdfPageReaderFailure(const QString &text) : std::runtime_error(text.toStdString()) {}
};

class PdfPageReader
{
public:
    // Far beyond any real page (a dense page of small print holds some 10,000 characters; poppler
    // takes time in the square of the characters drawn over each other on one page) and document
    // (a long book holds some 3 million).
    static constexpr qsizetype maxPageTextUnits = 200'000;
    static constexpr qsizetype maxDocumentTextUnits = 32 << 20;

    // Throws PdfPageReaderFailure: "PDF could not be read", "PDF is password-protected".
    explicit PdfPageReader(QByteArray bytes);
    ~PdfPageReader();

    int pageCount() const { return m_pageCount; }
    // The words of one page in reading order. Throws PdfPageReaderFailure "PDF holds too much
    // text" when the page draws more than maxPageTextUnits characters or the document so far more
    // than maxDocumentTextUnits; poppler stops drawing the page as soon as its limit is passed.
    QList<PdfWord> pageWords(int index);

private:
    QByteArray m_bytes; // poppler reads the document from these bytes
    std::unique_ptr<PDFDoc> m_document;
    int m_pageCount = 0;
    qsizetype m_documentUnits = 0;
};
