// The home's search over a library of 10,000 scripts of about 14 KB in a real database whose
// search index the app has built (it does so in the background after its first start), a
// library list reset and the detail card's content.
// Targets: a keystroke costs the UI thread at most 30 ms the first time and 8 ms afterwards,
// nothing of it growing with the library (the time reported is the UI thread's: the keystroke
// and, when the answer arrives, the filtered list; "answerMs" is how long the answer took);
// a reset of 5,000 rows within one 16.7 ms frame; setting and laying out 1 MB of card content
// under 50 ms.
#include "app/ui/DesktopHomeShell.h"
#include "library/AppDatabase.h"
#include "library/ScriptCollection.h"
#include "library/ScriptSearchIndex.h"
#include "library/ui/DesktopScriptDetailCard.h"
#include "library/ui/DesktopScriptLibrary.h"

#include "support/BenchApplication.h"

#include <QElapsedTimer>
#include <QFile>
#include <QListView>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTimeZone>
#include <benchmark/benchmark.h>
#include <random>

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

// Prose from a vocabulary of a few thousand made-up words, so the texts hold many different
// letter sequences, as real scripts do.
QString proseText(std::mt19937 &rng, int chars)
{
    static const QStringList vocabulary = [] {
        static const char *const syllables[] = {"ka", "ne", "ro", "ti", "sa", "mu", "le", "po", "vi", "da",
                                                "gu", "fe", "zo", "ri", "ba", "no", "ch", "qu", "ex", "yl"};
        std::mt19937 words(11);
        QStringList list;
        for (int i = 0; i < 4000; ++i) {
            QString word;
            for (int s = 1 + int(words() % 3); s >= 0; --s)
                word += QString::fromLatin1(syllables[words() % 20]);
            list << word;
        }
        return list;
    }();
    QString text;
    text.reserve(chars + 32);
    int sentence = 0;
    while (text.size() < chars) {
        QString word = vocabulary.at(int(rng() % vocabulary.size()));
        if (sentence++ == 0)
            word[0] = word[0].toUpper();
        text += word;
        if (rng() % 12 == 0) {
            text += rng() % 4 == 0 ? QStringLiteral(".\n") : QStringLiteral(". ");
            sentence = 0;
        } else {
            text += QLatin1Char(' ');
        }
    }
    return text;
}

// 10,000 scripts of 12 to 16 KB (one says "keynote"), written and indexed once per process.
struct Library {
    QTemporaryDir dir;
    std::shared_ptr<AppDatabase> database;
    QList<ScriptSummary> list;

    Library()
    {
        database = AppDatabase::open(dir.path(), AppDatabase::Options{});
        std::mt19937 rng(3);
        const QDateTime base = QDateTime::fromSecsSinceEpoch(1'770'000'000, Qt::UTC);
        for (int batch = 0; batch < 100; ++batch) {
            QList<OraScript> scripts;
            for (int i = batch * 100; i < (batch + 1) * 100; ++i) {
                OraScript script;
                script.uuid = QStringLiteral("bench-%1").arg(i);
                script.title = QStringLiteral("Talk number %1").arg(i);
                script.content = proseText(rng, 12'000 + int(rng() % 4'000));
                if (i == 4321)
                    script.content += QStringLiteral(" The keynote ends here.");
                script.wordCount = script.content.size();
                script.createdAt = script.updatedAt = base.addSecs(-i * 60);
                scripts << script;
            }
            database->writeTxn([&] { scriptsCollection(*database).putAll(scripts); });
        }
        ScriptSearchIndex::catchUp(database->connection());
        list = ScriptCollection::readActiveSummariesNewestFirst(database->connection());
    }
};

const Library &library()
{
    static const Library instance;
    return instance;
}

double residentMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    }
    return 0;
}

// The home's shell over the library, its search answered by an index as the app makes one
// (on the database's reader thread); the UI thread's time is counted around each call.
struct SearchingHome {
    std::unique_ptr<ScriptSearchIndex> index = std::make_unique<ScriptSearchIndex>(library().database);
    qint64 uiNanos = 0;
    bool answered = false;
    DesktopHomeShell shell{ScriptLibraryActions{}, DesktopScriptArea::Actions{}, nullptr,
                           [this](const QString &query, std::function<void(const QSet<qint64> &)> done) {
                               index->search(query, [this, done](const QSet<qint64> &ids) {
                                   QElapsedTimer ui;
                                   ui.start();
                                   done(ids);
                                   uiNanos += ui.nsecsElapsed();
                                   answered = true;
                               });
                           }};

    SearchingHome()
    {
        shell.resize(1200, 800);
        shell.show();
        shell.setScripts(AsyncValue<QList<ScriptSummary>>::data(library().list));
    }
    // Types the query's next character, waits for its answer; returns the answer's latency in ms.
    double keystroke(const QString &query)
    {
        answered = false;
        QElapsedTimer latency;
        latency.start();
        QElapsedTimer ui;
        ui.start();
        shell.setSearchQuery(query);
        uiNanos += ui.nsecsElapsed();
        while (!answered)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        return latency.nsecsElapsed() / 1e6;
    }
};

// The first keystroke after the app started: the index's thread and connection are new.
void BM_SearchFirstKeystrokeIn10000Scripts(benchmark::State &state)
{
    benchApplication();
    library();
    const double rssBefore = residentMegabytes();
    double answerMs = 0;
    for (auto _ : state) {
        SearchingHome home;
        answerMs += home.keystroke(QStringLiteral("k"));
        state.SetIterationTime(home.uiNanos / 1e9);
    }
    state.counters["answerMs"] = benchmark::Counter(answerMs, benchmark::Counter::kAvgIterations);
    state.counters["rssGrowthMB"] = residentMegabytes() - rssBefore;
    state.counters["scripts"] = double(library().list.size());
}
BENCHMARK(BM_SearchFirstKeystrokeIn10000Scripts)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// Typing "keynote" one character at a time; the time is per keystroke.
void BM_SearchTypingIn10000Scripts(benchmark::State &state)
{
    benchApplication();
    SearchingHome home;
    const QString word = QStringLiteral("keynote");
    double answerMs = 0;
    qint64 keystrokes = 0;
    int found = 0;
    for (auto _ : state) {
        home.uiNanos = 0;
        for (int length = 1; length <= word.size(); ++length, ++keystrokes)
            answerMs += home.keystroke(word.left(length));
        state.SetIterationTime(home.uiNanos / 1e9 / word.size());
        found = home.shell.library()->model()->rowCount();
        home.shell.setSearchQuery(QString());
    }
    state.counters["answerMs"] = answerMs / double(std::max<qint64>(keystrokes, 1));
    state.counters["found"] = double(found);
}
BENCHMARK(BM_SearchTypingIn10000Scripts)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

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
