/*
 * Keeps a stack of paragraph layouts that grows from the front: layOutOne() appends the next
 * paragraph below the last one, and queries such as top() or layoutAt() call it as often as their
 * answer needs. These const queries therefore change mutable members, so threads must not share an
 * object even for reading. prepare() fixes the width, pitch, font and options that later layouts
 * use, and the re-layout in keepGlyphsOf() relies on the width and pitch staying the same.
 */
#include "teleprompter/layout/ScriptParagraphLayouts.h"

#include "teleprompter/layout/PrompterTextLayout.h"

#include <algorithm>

void ScriptParagraphLayouts::layout(const QList<ParagraphRecord> &records, const PrompterTextStyle &style, double width,
                                    const ParagraphLayoutSnapshot &snapshot, PrompterTextAlign align)
{
    prepare(records, style, width, snapshot, align);
    while (!isComplete())
        layOutOne();
}

void ScriptParagraphLayouts::prepare(const QList<ParagraphRecord> &records, const PrompterTextStyle &style,
                                     double width, const ParagraphLayoutSnapshot &snapshot, PrompterTextAlign align)
{
    // Must come first: the loop below adds to m_characters, and layOutOne() takes the number of
    // laid-out paragraphs as the next record's index.
    clear();
    m_records = records;
    m_width = std::max(0.0, width);
    m_pitch = prompterLayoutPitch(style, snapshot);
    m_font = prompterFont(style, snapshot.textScale);
    m_option = prompterTextOption(snapshot, align);
    // With room for every record, appending never moves the elements, so a reference from
    // laidOut() holds until the next clear() or prepare().
    m_paragraphs.reserve(size_t(records.size()));
    for (const ParagraphRecord &record : records)
        m_characters += record.text.size();
}

void ScriptParagraphLayouts::clear()
{
    m_records.clear();
    m_paragraphs.clear();
    m_glyphKeeping.clear();
    m_characters = 0;
    m_laidOutCharacters = 0;
}

// Must not be called once isComplete() is true, as there is then no record at the next index.
void ScriptParagraphLayouts::layOutOne() const
{
    const ParagraphRecord &record = m_records[qsizetype(m_paragraphs.size())];
    Paragraph paragraph;
    // Read before the new paragraph is appended, while the last element is still the one above it.
    paragraph.top = laidOutHeight();
    paragraph.layout = std::make_unique<QTextLayout>(record.text, m_font);
    paragraph.layout->setTextOption(m_option);
    paragraph.height = layoutPrompterLines(*paragraph.layout, m_width, m_pitch);
    m_laidOutCharacters += record.text.size();
    m_paragraphs.push_back(std::move(paragraph));
}

// Whole paragraphs only, so it may overshoot: with paragraphs of 300 and 500 characters, a request
// for 400 lays out both. A request of 0 still lays out one, so repeated calls always reach the
// end.
void ScriptParagraphLayouts::layOutNext(qint64 characters)
{
    const qint64 until = m_laidOutCharacters + characters;
    do {
        if (isComplete())
            return;
        layOutOne();
    } while (m_laidOutCharacters < until);
}

const ScriptParagraphLayouts::Paragraph &ScriptParagraphLayouts::laidOut(int index) const
{
    while (m_paragraphs.size() <= size_t(index))
        layOutOne();
    return m_paragraphs[size_t(index)];
}

const QTextLayout &ScriptParagraphLayouts::layoutAt(int index) const
{
    const Paragraph &paragraph = laidOut(index);
    keepGlyphsOf(index);
    return *paragraph.layout;
}

void ScriptParagraphLayouts::keepGlyphsOf(int index) const
{
    const auto kept = std::find(m_glyphKeeping.begin(), m_glyphKeeping.end(), index);
    // Already the latest. The second test rules out an empty list, where begin and end are equal.
    if (kept == m_glyphKeeping.begin() && kept != m_glyphKeeping.end())
        return;
    if (kept != m_glyphKeeping.end()) {
        m_glyphKeeping.erase(kept);
    } else {
        // Shaped from now on, the glyphs stay for the next draw.
        m_paragraphs[size_t(index)].layout->setCacheEnabled(true);
    }
    m_glyphKeeping.push_front(index);
    // Each call adds at most one entry, so dropping one is enough to keep the limit. The index
    // just put in front is never the one dropped, because the limit is above one.
    if (m_glyphKeeping.size() <= size_t(glyphKeepingParagraphs))
        return;
    // The paragraph asked for longest ago gives its glyphs back: laid out again in place (the same
    // lines, so a layout or line still held stays valid), and the layout frees them as it ends.
    QTextLayout &oldest = *m_paragraphs[size_t(m_glyphKeeping.back())].layout;
    m_glyphKeeping.pop_back();
    oldest.setCacheEnabled(false);
    layoutPrompterLines(oldest, m_width, m_pitch);
}

double ScriptParagraphLayouts::laidOutHeight() const
{
    return m_paragraphs.empty() ? 0.0 : m_paragraphs.back().top + m_paragraphs.back().height;
}

double ScriptParagraphLayouts::contentHeight() const
{
    if (m_records.isEmpty())
        return 0;
    laidOut(count() - 1);
    return laidOutHeight();
}

// Takes the larger of two guesses for the rest. With 2 of 10 paragraphs done, 300 high for 600
// characters, 1000 characters pending and a pitch of 50, the lines give 8 x 50 = 400 and the
// characters 0.5 x 1000 = 500, so the result is 800.
double ScriptParagraphLayouts::estimatedContentHeight() const
{
    const double done = laidOutHeight();
    if (isComplete())
        return done;
    const double perCharacter = m_laidOutCharacters > 0 ? done / double(m_laidOutCharacters) : 0;
    const double lines = double(m_records.size() - qsizetype(m_paragraphs.size())) * m_pitch;
    return done + std::max(lines, perCharacter * double(pendingCharacters()));
}

int ScriptParagraphLayouts::firstParagraphReaching(double y) const
{
    while (!isComplete() && laidOutHeight() < y)
        layOutOne();
    // Bottoms never decrease with the index, which the binary search needs. The loop above stops
    // with the answer among the laid-out paragraphs or with all of them done, so the end iterator
    // means that none reaches y. A bottom equal to y counts as reaching it.
    auto it = std::lower_bound(m_paragraphs.begin(), m_paragraphs.end(), y,
                               [](const Paragraph &p, double value) { return p.top + p.height < value; });
    if (it == m_paragraphs.end())
        return count();
    return int(it - m_paragraphs.begin());
}

QList<QRectF> ScriptParagraphLayouts::glyphBoxes(int index, qint64 from, qint64 to) const
{
    if (!contains(index) || from >= to)
        return {};
    return lineGlyphBoxes(layoutAt(index), int(from), int(to), 0);
}

qint64 ScriptParagraphLayouts::positionAt(int index, const QPointF &point) const
{
    if (!contains(index))
        return 0;
    const QTextLayout &layout = layoutAt(index);
    if (layout.lineCount() == 0)
        return 0;
    const int lineIndex = std::clamp(int(point.y() / std::max(1.0, m_pitch)), 0, layout.lineCount() - 1);
    return layout.lineAt(lineIndex).xToCursor(point.x());
}
