/*
 * Carries page counts and a stop request between threads in independent atomics; cancelling only
 * raises a flag, which the reader learns of when it calls the second callback.
 */
#include "library/documents/ImportProgress.h"

void ImportProgress::setPages(int read, int count)
{
    // The quint32 cast keeps a negative read from sign-extending over count; 3 of 10 packs as 10 *
    // 2^32 + 3.
    m_pages.store(quint64(quint32(count)) << 32 | quint32(read), std::memory_order_relaxed);
}

ImportProgress::Pages ImportProgress::pages() const
{
    const quint64 packed = m_pages.load(std::memory_order_relaxed);
    return {int(quint32(packed)), int(quint32(packed >> 32))};
}

void ImportProgress::cancel()
{
    m_cancelled.store(true);
}

bool ImportProgress::isCancelled() const
{
    return m_cancelled.load();
}

void ImportProgress::finish()
{
    m_finished.store(true);
}

bool ImportProgress::isFinished() const
{
    return m_finished.load();
}

PdfReadControl ImportProgress::readControl(const std::shared_ptr<ImportProgress> &progress)
{
    return {[progress](int pagesRead, int pageCount) { progress->setPages(pagesRead, pageCount); },
            [progress] { return progress->isCancelled(); }};
}
