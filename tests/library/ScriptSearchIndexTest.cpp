/*
 * Checks ScriptSearchIndex by updating it from a list of summaries plus a loader callback, then
 * comparing the ids that its queries return. The texts live in a hash that each test edits between
 * updates, while the stamp in a summary is what tells the index that a text has changed. The first
 * test records the loader's calls to show what is read again, and the second types a query letter
 * by letter to show when an earlier result may be reused.
 */
#include "library/ScriptSearchIndex.h"

#include <QHash>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace {
ScriptSummary summary(qint64 id, const QString &title, qint64 stamp)
{
    ScriptSummary s;
    s.id = id;
    s.title = title;
    s.updatedAt = QDateTime::fromSecsSinceEpoch(stamp, Qt::UTC);
    return s;
}
} // namespace

TEST(ScriptSearchIndexTest, ReadsOnlyNewOrChangedScriptsAndMatchesLowerCasedText)
{
    QHash<qint64, QString> texts{{1, u"Hello DEMO world"_qs}, {2, u"Keynote"_qs}, {3, u"Ünïcode ÄBC"_qs}};
    QList<qint64> reads;
    QSet<qint64> unreadable;
    // The id is noted before the load can fail, so failed reads show up in reads as well.
    auto load = [&](qint64 id) -> std::optional<QString> {
        reads << id;
        if (unreadable.contains(id))
            return std::nullopt;
        return texts.value(id);
    };
    ScriptSearchIndex index;
    QList<ScriptSummary> list{summary(1, u"First"_qs, 10), summary(2, u"Second DEMO"_qs, 10),
                              summary(3, u"Third"_qs, 10)};
    index.update(list, load);
    EXPECT_EQ(reads, (QList<qint64>{1, 2, 3}));
    // Script 1 matches by its text and script 2 by its title; the query is trimmed and lower-cased
    // first.
    EXPECT_EQ(index.matches(u"  demo "_qs), (QSet<qint64>{1, 2}));
    EXPECT_EQ(index.matches(u"äbc"_qs), QSet<qint64>{3});
    EXPECT_EQ(index.matches(QString()), (QSet<qint64>{1, 2, 3}));

    // Unchanged scripts are not read again; a changed one is, a vanished one is dropped.
    reads.clear();
    texts[1] = u"Changed"_qs;
    unreadable.insert(2);
    list = {summary(1, u"First"_qs, 20), summary(2, u"Second"_qs, 20)};
    index.update(list, load);
    EXPECT_EQ(reads, (QList<qint64>{1, 2}));
    EXPECT_EQ(index.size(), 2);
    EXPECT_TRUE(index.matches(u"demo"_qs).isEmpty());
    EXPECT_EQ(index.matches(u"changed"_qs), QSet<qint64>{1});

    // A text that could not be read is tried again at the next update.
    reads.clear();
    unreadable.clear();
    index.update(list, load);
    // Both stamps are still 20, so script 1 is skipped; script 2 is read because its last load
    // gave nothing.
    EXPECT_EQ(reads, QList<qint64>{2});
    EXPECT_EQ(index.matches(u"keynote"_qs), QSet<qint64>{2});
}

TEST(ScriptSearchIndexTest, AGrowingQuerySearchesThePreviousMatchesUntilTheTextsChange)
{
    QHash<qint64, QString> texts{{1, u"alpha beta"_qs}, {2, u"alpine"_qs}, {3, u"gamma"_qs}};
    auto load = [&](qint64 id) { return std::optional<QString>(texts.value(id)); };
    ScriptSearchIndex index;
    QList<ScriptSummary> list{summary(1, u"One"_qs, 1), summary(2, u"Two"_qs, 1), summary(3, u"Three"_qs, 1)};
    index.update(list, load);
    EXPECT_EQ(index.matches(u"al"_qs), (QSet<qint64>{1, 2}));
    EXPECT_EQ(index.matches(u"alp"_qs), (QSet<qint64>{1, 2}));
    EXPECT_EQ(index.matches(u"alph"_qs), QSet<qint64>{1});
    // "gam" does not extend "alph", so narrowing the previous result {1} would lose script 3.
    EXPECT_EQ(index.matches(u"gam"_qs), QSet<qint64>{3}) << "a new query searches everything again";
    EXPECT_TRUE(index.matches(u"gamx"_qs).isEmpty());

    // A text changed between keystrokes is searched again, not left out by the previous result.
    texts[2] = u"gamxy"_qs;
    list[1] = summary(2, u"Two"_qs, 2);
    index.update(list, load);
    // "gamxy" extends "gamx", whose result was empty. Reusing that result would hide script 2, so
    // the update has to discard it.
    EXPECT_EQ(index.matches(u"gamxy"_qs), QSet<qint64>{2});
}
