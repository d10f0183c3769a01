// The home's per-keystroke search, a library list reset and the detail card's content.
// Targets: a keystroke over 1,000 scripts of 20 KB under 4 ms; a reset of 5,000 rows within one
// 16.7 ms frame; setting and laying out 1 MB of card content under 50 ms.
#include "library/ScriptSearchIndex.h"
#include "library/ui/DesktopScriptDetailCard.h"
#include "library/ui/DesktopScriptLibrary.h"

#include "support/BenchApplication.h"

#include <QListView>
#include <QPlainTextEdit>
#include <QTimeZone>
#include <benchmark/benchmark.h>

namespace {
QString paragraphText(int chars, int seed)
{
    static const QString words[] = {QStringLiteral("Quarterly "), QStringLiteral("revenue "), QStringLiteral("grew "),
                                    QStringLiteral("strongly "),  QStringLiteral("演示文稿"), QStringLiteral("across "),
                                    QStringLiteral("every "),     QStringLiteral("region.\n")};
    QString text;
    text.reserve(chars + 16);
    for (int i = seed; text.size() < chars; ++i)
        text += words[i % 8];
    text.truncate(chars);
    return text;
}

QList<ScriptSummary> summaries(int count, int previewChars)
{
    QList<ScriptSummary> scripts;
    const QDateTime base = QDateTime::fromSecsSinceEpoch(1'770'000'000, Qt::UTC);
    for (int i = 0; i < count; ++i) {
        ScriptSummary s;
        s.id = i + 1;
        s.title = QStringLiteral("Talk number %1").arg(i);
        s.contentPreview = paragraphText(previewChars, i);
        s.createdAt = s.updatedAt = base.addSecs(-i * 60);
        s.wordCount = previewChars;
        scripts << s;
    }
    return scripts;
}

struct SearchFixture {
    QList<ScriptSummary> scripts = summaries(1000, 200);
    QHash<qint64, QString> contents;
    ScriptSearchIndex index;

    SearchFixture()
    {
        for (const ScriptSummary &s : scripts)
            contents.insert(s.id, paragraphText(20 * 1024, int(s.id)));
        keystroke(QString());
    }
    // What the home does for one keystroke: the index brought to the list, its text matches,
    // then the list filtered in order.
    qsizetype keystroke(const QString &query)
    {
        index.update(scripts, [this](qint64 id) { return std::optional<QString>(contents.value(id)); });
        return filterScriptsByQuery(scripts, query, index.matches(query)).size();
    }
};

// The worst keystroke: a query found nowhere that shares nothing with the one before (pasted),
// so every script's text is searched to its end.
void BM_SearchKeystrokeOver1000ScriptsOf20KB(benchmark::State &state)
{
    SearchFixture fixture;
    const QString queries[] = {QStringLiteral("Keynote"), QStringLiteral("zebra")};
    int i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(fixture.keystroke(queries[i++ % 2]));
}
BENCHMARK(BM_SearchKeystrokeOver1000ScriptsOf20KB)->Unit(benchmark::kMillisecond);

// Typing "keynote" one character at a time from an empty field; the time is per keystroke.
void BM_SearchTypingOver1000ScriptsOf20KB(benchmark::State &state)
{
    SearchFixture fixture;
    const QString word = QStringLiteral("keynote");
    for (auto _ : state) {
        for (int length = 1; length <= word.size(); ++length)
            benchmark::DoNotOptimize(fixture.keystroke(word.left(length)));
        fixture.keystroke(QString());
    }
    state.counters["per_keystroke_ms"] = benchmark::Counter(double(state.iterations() * word.size()) / 1000.0,
                                                            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SearchTypingOver1000ScriptsOf20KB)->Unit(benchmark::kMillisecond);

// The live list delivers 5,000 scripts: the model resets (snippets computed once) and the view
// lays its rows out.
void BM_LibraryResetWith5000Scripts(benchmark::State &state)
{
    benchApplication();
    DesktopScriptLibrary library(ScriptLibraryActions{});
    library.resize(240, 700);
    library.show();
    const QList<ScriptSummary> scripts = summaries(5000, 200);
    const auto data = AsyncValue<QList<ScriptSummary>>::data(scripts);
    for (auto _ : state) {
        library.setState(AsyncValue<QList<ScriptSummary>>::loading());
        library.setState(data);
        library.listView()->doItemsLayout();
        benchmark::DoNotOptimize(library.model()->rowCount());
    }
}
BENCHMARK(BM_LibraryResetWith5000Scripts)->Unit(benchmark::kMillisecond);

void BM_CardWith1MBContent(benchmark::State &state)
{
    benchApplication();
    DesktopScriptDetailCard card(DesktopScriptDetailCard::Actions{});
    card.resize(820, 700);
    card.show();
    OraScript script;
    script.id = 1;
    script.title = QStringLiteral("Long talk");
    script.content = paragraphText(1024 * 1024, 0);
    script.wordCount = script.content.size();
    script.createdAt = script.updatedAt = QDateTime::currentDateTimeUtc();
    OraScript other = script;
    other.id = 2;
    other.content = QStringLiteral("Short");
    for (auto _ : state) {
        card.setScript(other);
        card.setScript(script);
        // Lays out the whole document, as showing it and its scroll range needs.
        QPlainTextEdit *view = card.contentView();
        view->document()->documentLayout()->documentSize();
        card.grab(QRect(0, 0, 1, 1));
        benchmark::DoNotOptimize(view->document()->blockCount());
    }
}
BENCHMARK(BM_CardWith1MBContent)->Unit(benchmark::kMillisecond);
} // namespace
