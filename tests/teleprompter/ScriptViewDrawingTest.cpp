// What keeps a long script's view cheap without changing what it shows: paragraphs laid out on
// demand give the positions of a full layout, and the progress marker drawn from its resting
// runs gives the pixels of every segment drawn in turn.
#include "language/ParagraphBreaks.h"
#include "teleprompter/layout/ScriptParagraphLayouts.h"
#include "teleprompter/scriptview/ui/ProgressMarkerPainter.h"

#include <QImage>
#include <QPainter>
#include <functional>
#include <gtest/gtest.h>

namespace {
QList<ParagraphRecord> variedParagraphs(int count = 60)
{
    // Short and long paragraphs, an empty one, a Chinese one and one word longer than a line.
    const QStringList kinds{
        QStringLiteral("A short line."),
        QStringLiteral("Good evening, and welcome to the annual meeting of our community garden. Tonight we "
                       "look back on a season of hard work, generous neighbours and a record harvest."),
        QString(),
        QStringLiteral("各位晚上好，欢迎来到我们社区花园的年度会议。今晚我们一起回顾这个辛勤劳作的季节。"),
        QStringLiteral("Supercalifragilisticexpialidocious").repeated(4),
    };
    QString text;
    for (int i = 0; i < count; ++i)
        text += kinds[i % kinds.size()] + (i % 7 == 3 ? QStringLiteral(" More words follow here.") : QString()) +
                QLatin1Char('\n');
    text.chop(1);
    return buildParagraphRecords(ScriptContent{text, {}, paragraphBreaksFromText(text)});
}

void prepareBoth(ScriptParagraphLayouts &full, ScriptParagraphLayouts &lazy, const QList<ParagraphRecord> &records)
{
    PrompterTextStyle style;
    style.fontSize = 32;
    const ParagraphLayoutSnapshot snapshot = paragraphLayoutProbe(style);
    full.layout(records, style, 500, snapshot, PrompterTextAlign::start);
    lazy.prepare(records, style, 500, snapshot, PrompterTextAlign::start);
}
} // namespace

TEST(ScriptParagraphLayouts, OnDemandLayoutAnswersAsAFullOne)
{
    const QList<ParagraphRecord> records = variedParagraphs();
    // Each order of first questions reaches the paragraphs differently.
    const QList<QList<int>> orders{{0, 1, 2, 3}, {41, 7, 59, 12}, {59}, {30, 30, 0}};
    for (const QList<int> &order : orders) {
        SCOPED_TRACE(::testing::PrintToString(order));
        ScriptParagraphLayouts full, lazy;
        prepareBoth(full, lazy, records);
        ASSERT_EQ(lazy.count(), full.count());
        for (int i : order) {
            EXPECT_DOUBLE_EQ(lazy.top(i), full.top(i));
            EXPECT_EQ(lazy.glyphBoxes(i, 0, 12), full.glyphBoxes(i, 0, 12));
        }
        EXPECT_EQ(lazy.isComplete(), order.contains(full.count() - 1));
        for (double y : {0.0, 333.0, full.top(25) + 1, full.contentHeight() - 1, full.contentHeight() + 50})
            EXPECT_EQ(lazy.firstParagraphReaching(y), full.firstParagraphReaching(y)) << y;
        for (int i = 0; i < full.count(); ++i) {
            EXPECT_DOUBLE_EQ(lazy.top(i), full.top(i)) << i;
            EXPECT_DOUBLE_EQ(lazy.height(i), full.height(i)) << i;
            EXPECT_EQ(lazy.start(i), full.start(i)) << i;
            EXPECT_EQ(lazy.positionAt(i, QPointF(200, 40)), full.positionAt(i, QPointF(200, 40))) << i;
        }
        EXPECT_DOUBLE_EQ(lazy.contentHeight(), full.contentHeight());
    }
}

TEST(ScriptParagraphLayouts, SlicesCompleteTheLayoutAndTheEstimateBecomesExact)
{
    const QList<ParagraphRecord> records = variedParagraphs();
    ScriptParagraphLayouts full, lazy;
    prepareBoth(full, lazy, records);
    EXPECT_GE(lazy.estimatedContentHeight(), records.size() * lazy.linePitch()); // a line each at least
    lazy.layOutReaching(300);
    const int reached = lazy.firstParagraphReaching(300);
    // The estimate never falls short of the part already laid out.
    EXPECT_GE(lazy.estimatedContentHeight(), full.top(reached) + full.height(reached));
    int slices = 0;
    while (!lazy.isComplete() && slices < 1000) {
        const qint64 pending = lazy.pendingCharacters();
        lazy.layOutNext(400);
        EXPECT_LT(lazy.pendingCharacters(), pending); // at least one paragraph a slice
        ++slices;
    }
    EXPECT_GT(slices, 3);
    EXPECT_TRUE(lazy.isComplete());
    EXPECT_EQ(lazy.pendingCharacters(), 0);
    EXPECT_DOUBLE_EQ(lazy.estimatedContentHeight(), full.contentHeight());
}

TEST(ScriptParagraphLayouts, AParagraphThatGaveBackItsGlyphsDrawsAsBefore)
{
    // More paragraphs drawn than keep their glyphs: the first ones give theirs back.
    const QList<ParagraphRecord> records = variedParagraphs(3 * ScriptParagraphLayouts::glyphKeepingParagraphs);
    ScriptParagraphLayouts full, layouts;
    prepareBoth(full, layouts, records);
    const auto drawn = [&](const QTextLayout &layout) {
        QImage image(520, int(full.height(1)) + 20, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        layout.draw(&painter, QPointF(0, 10));
        return image;
    };
    const QTextLayout &held = layouts.layoutAt(1);
    const QImage before = drawn(held);
    for (int i = 2; i < layouts.count(); ++i)
        drawn(layouts.layoutAt(i));
    // A layout held across stays valid, with the same lines and the same pixels.
    EXPECT_EQ(&layouts.layoutAt(1), &held);
    EXPECT_EQ(held.lineCount(), full.layoutAt(1).lineCount());
    EXPECT_EQ(drawn(held), before);
    EXPECT_EQ(drawn(held), drawn(full.layoutAt(1)));
    EXPECT_EQ(layouts.glyphBoxes(1, 0, 40), full.glyphBoxes(1, 0, 40));
    EXPECT_EQ(layouts.positionAt(1, QPointF(200, 40)), full.positionAt(1, QPointF(200, 40)));
}

TEST(ProgressMarkerPainter, LooksAsEverySegmentDrawnInTurn)
{
    // One painter through a sequence of states, as a view keeps it: its resting runs must never
    // show a segment that has since become current or eased back.
    struct Step {
        const char *name;
        int count;
        int current;
        qint64 atMicros;
        qint64 nowMicros;
    };
    const QList<Step> steps{
        {"at rest", 10'000, 4'000, 0, 1'000'000},
        {"same state again (from the cached runs)", 10'000, 4'000, 0, 1'100'000},
        {"moved to another run, easing", 10'000, 9'100, 2'000'000, 2'090'000},
        {"eased", 10'000, 9'100, 2'000'000, 2'400'000},
        {"moved within its run", 10'000, 9'101, 3'000'000, 3'500'000},
        {"a short script", 37, 20, 4'000'000, 4'500'000},
        {"the first paragraph", 2'000, 0, 5'000'000, 5'500'000},
    };
    for (const bool mirrored : {false, true}) {
        for (const double pixelRatio : {1.0, 2.0}) {
            ProgressMarkerPainter cached;
            ProgressMarker marker;
            for (const Step &step : steps) {
                SCOPED_TRACE(QStringLiteral("%1 mirrored=%2 ratio=%3")
                                 .arg(QLatin1String(step.name))
                                 .arg(mirrored)
                                 .arg(pixelRatio)
                                 .toStdString());
                marker.setState(step.count, step.current, step.atMicros);
                const QSize size(40, 1080);
                auto draw = [&](const std::function<void(QPainter &)> &paint) {
                    QImage image(size * pixelRatio, QImage::Format_ARGB32_Premultiplied);
                    image.setDevicePixelRatio(pixelRatio);
                    image.fill(Qt::black);
                    QPainter painter(&image);
                    if (mirrored)
                        painter.setTransform(QTransform(-1, 0, 0, 1, size.width(), 0));
                    paint(painter);
                    return image;
                };
                const QPointF origin(ProgressMarker::leftOffset, 0);
                const QImage shown = draw([&](QPainter &p) { cached.paint(p, marker, origin, 1080, step.nowMicros); });
                const QImage expected = draw([&](QPainter &p) {
                    ProgressMarkerPainter::paintSegments(p, marker, origin, 1080, step.nowMicros, 0,
                                                         marker.segmentCount());
                });
                int worst = 0;
                for (int y = 0; y < shown.height(); ++y) {
                    for (int x = 0; x < shown.width(); ++x) {
                        const QRgb a = shown.pixel(x, y), b = expected.pixel(x, y);
                        worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                          std::abs(qBlue(a) - qBlue(b))});
                    }
                }
                // Composited through an image instead of straight on, twenty segments deep in a
                // pixel row: rounding only (a segment in the wrong state is off by over 100).
                EXPECT_LE(worst, 8);
            }
        }
    }
}
