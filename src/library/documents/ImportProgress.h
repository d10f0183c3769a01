#pragma once
// A document import while it runs: the pages read so far and whether the user asked it to stop.
// The reading thread writes the pages and asks whether to stop; the screen reads the pages and
// stops it. Both share it, so either may be gone first.
#include "library/documents/PdfText.h"

#include <atomic>
#include <memory>

class ImportProgress
{
public:
    struct Pages {
        int read = 0;
        int count = 0; // 0 while the document's page count is not known (or it has no pages)
    };

    // Any thread.
    void setPages(int read, int count);
    Pages pages() const;
    void cancel();
    bool isCancelled() const;
    // The import has ended, whichever way.
    void finish();
    bool isFinished() const;

    // What the PDF reader reports to and asks of the import.
    static PdfReadControl readControl(const std::shared_ptr<ImportProgress> &progress);

private:
    std::atomic<quint64> m_pages{0}; // read in the low half, count in the high half: read as one
    std::atomic<bool> m_cancelled{false};
    std::atomic<bool> m_finished{false};
};
