/*
 * Turns plain strings into script units and recogniser tokens and runs the alignment ledger or
 * engine on them. makeUnits builds the script side and TestPack the heard side; both key words in
 * lower case, so "Go" in a script meets "go" in an observation. The two fixtures move a sample
 * clock on and admit one observation per call: LedgerFixture stops at the ledger, while
 * EngineFixture can also decide and apply. Call load first, because it attaches the script to the
 * ledger or creates the engine that the other calls use.
 */
#pragma once
// A tiny language pack for the alignment tests: words separated by blanks, each word
// its own key; prices from the shared forms unless a test overrides them.
#include "core/Clock.h"
#include "language/AlignmentLanguagePack.h"
#include "language/CompiledScript.h"

#include <QRegularExpression>
#include <QStringList>
#include <functional>
#include <memory>

class TestPack : public AlignmentLanguagePack
{
public:
    // An empty function and a nullopt result both fall through to the shared price, so a test can
    // price one pair and leave the rest alone.
    std::function<std::optional<double>(const ReadingToken &, const AlignmentToken &)> pairOverride;
    // Here and in insertOverride a set value is one flat price for whatever is asked; 0.0 counts
    // as set, since the overrides test for presence and not for the value.
    std::optional<double> skipOverride;
    std::optional<double> insertOverride;
    QSet<QString> stopwords{QStringLiteral("the"), QStringLiteral("a"), QStringLiteral("of")};
    bool corroboration = true;
    bool holdsStopwords = true;
    bool supported = true;

    QString wireKind() const override { return QStringLiteral("test"); }
    QString typeName() const override { return QStringLiteral("TestPack"); }

    QList<AlignmentToken> tokenize(const QString &text) const override
    {
        QList<AlignmentToken> tokens;
        // Skipping empty parts keeps leading and trailing blanks from producing tokens: " Go  on "
        // gives the keys "go" and "on", with "Go" kept as written in the last field. Blank text
        // gives an empty list.
        for (const QString &word : text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
            tokens.append(AlignmentToken{word.toLower(), AlignmentTokenKind::text, word});
        return tokens;
    }
    QList<Reading> readingsFor(const QString &word) const override { return {primaryReading(word)}; }
    Reading primaryReading(const QString &word) const override
    {
        return {ReadingToken{word.toLower(), AlignmentTokenKind::text, word}};
    }
    double substitutionCost(const ReadingToken &r, const AlignmentToken &h) const override
    {
        // The outer test is needed because calling an empty std::function throws.
        if (pairOverride) {
            if (auto price = pairOverride(r, h))
                return *price;
        }
        return AlignmentLanguagePack::substitutionCost(r, h);
    }
    // Works in both directions but for exactly one extra mark: "sea" and "sea~" cost 0.2 either
    // way round, while "sea" and "sea~~" are no confusion.
    std::optional<double> confusionCost(const ReadingToken &r, const AlignmentToken &h) const override
    {
        // Words that differ only in a trailing "~" sound alike.
        if (r.value + QLatin1Char('~') == h.key || h.key + QLatin1Char('~') == r.value)
            return 0.2;
        return std::nullopt;
    }
    double skipCost(const ScriptUnit &unit) const override
    {
        return skipOverride ? *skipOverride : AlignmentLanguagePack::skipCost(unit);
    }
    double insertionCost(const AlignmentToken &token) const override
    {
        return insertOverride ? *insertOverride : AlignmentLanguagePack::insertionCost(token);
    }
    // The word is lower-cased before the lookup, so entries a test adds to stopwords must be lower
    // case to be found.
    bool isStopword(const QString &word) const override { return stopwords.contains(word.toLower()); }
    bool mergesWords() const override { return false; }
    std::optional<QString> lexiconVersion() const override { return QStringLiteral("test-1"); }
    bool supportsScript(const QString &) const override { return supported; }
    int maxReadingAlternatives() const override { return 4; }
    bool requiresJumpCorroboration() const override { return corroboration; }
    bool holdsStopwordOnlyJumps() const override { return holdsStopwords; }
};

// Units for the words of `text` (blank-separated); a word "x|y z" has the two
// alternatives [x] and [y, z] (written "x|y_z"). Offsets are those of the words in `text`.
inline QList<ScriptUnit> makeUnits(const QString &text)
{
    // For "go x|y_z" the second unit has index 1, start 3 and end 8, and its source keeps the
    // marks "x|y_z". Empty parts are kept, so "x|" gets a second alternative made of one token
    // with an empty value.
    QList<ScriptUnit> units;
    const QRegularExpression word(QStringLiteral("\\S+"));
    auto it = word.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        ScriptUnit unit;
        unit.index = int(units.size());
        unit.source = m.captured();
        unit.start = int(m.capturedStart());
        unit.end = int(m.capturedEnd());
        for (const QString &alternative : m.captured().split(QLatin1Char('|'))) {
            Reading reading;
            for (const QString &part : alternative.split(QLatin1Char('_')))
                reading.append(ReadingToken{part.toLower(), AlignmentTokenKind::text, part});
            unit.alternatives.append(reading);
        }
        unit.weight = 1.0;
        units.append(unit);
    }
    return units;
}

inline QList<AlignmentToken> makeTokens(const QString &text)
{
    // A temporary pack will do, because tokenize reads none of the pack's fields.
    return TestPack().tokenize(text);
}

// Words "w0 w1 ... w(n-1)".
inline QString numberedWords(int n, const QString &prefix = QStringLiteral("w"))
{
    QStringList words;
    for (int i = 0; i < n; ++i)
        words << prefix + QString::number(i);
    return words.join(QLatin1Char(' '));
}

#include "alignment/ObservationLedger.h"

// A ledger attached to a script of blank-separated words and the test pack, with a
// session begun; hear() admits one recogniser observation a second after the last.
struct LedgerFixture {
    // The ledger is given this same object, so overrides set through this pointer after load still
    // reach it.
    std::shared_ptr<TestPack> pack = std::make_shared<TestPack>();
    std::shared_ptr<CompiledScript> script;
    ObservationLedger ledger;
    qint64 sampleEnd = 0;

    void load(const QString &text)
    {
        // The clock in sampleEnd is not reset here, so a second load goes on from the last sample.
        script = std::make_shared<CompiledScript>(makeUnits(text), QList<StructuralSpan>{}, QList<ScriptLineRange>{},
                                                  QList<SpeakerTurnRange>{});
        ledger.attachEngine(script, pack, CommitThresholds{});
        ledger.ledgerBeginSession(QStringLiteral("s"), 0, 0);
    }

    // Static, so that EngineFixture can build its observations in the same way.
    static SpeechObservation observation(const QString &text, qint64 start, qint64 end)
    {
        SpeechObservation o;
        o.text = text;
        o.source = SpeechResultSource::sherpa;
        o.audioWindowStartSample = start;
        o.audioWindowEndSample = end;
        o.speechActive = true;
        o.hasSpeechActivitySignal = true;
        o.observationOrigin = SpeechObservationOrigin::active;
        return o;
    }

    SpeechObservation hear(const QString &text, const QStringList &alternates = {})
    {
        // The window is the last 128000 samples, eight seconds at 16000 a second, cut off at zero:
        // the first call covers 0 to 16000, the ninth 16000 to 144000.
        sampleEnd += 16000;
        SpeechObservation o = observation(text, std::max<qint64>(0, sampleEnd - 128000), sampleEnd);
        o.alternates = alternates;
        ledger.ingestObservation(o, 0);
        return o;
    }
};

#include "alignment/ObservationDecision.h"

// An engine over a script of blank-separated words with the test pack, session begun.
// step() admits an observation a second after the last one, decides and applies it.
struct EngineFixture {
    std::shared_ptr<TestPack> pack = std::make_shared<TestPack>();
    std::unique_ptr<AlignmentEngine> engine;
    qint64 sampleEnd = 0;
    // Handed over when load creates the engine, so fill it in before that call.
    AlignmentEngineSettings settings;

    void load(const QString &text, QList<StructuralSpan> spans = {})
    {
        ScriptContent content;
        // The same text goes into the content and into makeUnits, so the unit offsets are
        // positions in rawText.
        content.rawText = text;
        auto script = std::make_shared<CompiledScript>(makeUnits(text), spans, QList<ScriptLineRange>{},
                                                       QList<SpeakerTurnRange>{});
        engine = createAlignmentEngine(content, pack, script, settings);
        engineBeginSession(*engine, QStringLiteral("s"), 0, 0);
    }

    SpeechObservation admit(const QString &text, qint64 advanceSamples = 16000)
    {
        sampleEnd += advanceSamples;
        SpeechObservation o = LedgerFixture::observation(text, std::max<qint64>(0, sampleEnd - 128000), sampleEnd);
        engine->ledger->ingestObservation(o, 0);
        return o;
    }

    // Does not apply the result, so a test can look at a decision while the engine has yet to act
    // on it. The observation is expected to have gone through admit first.
    AlignmentDecision decide(const SpeechObservation &o,
                             const std::optional<AlignmentViewport> &viewport = std::nullopt,
                             qint64 budget = 1000000000, const Clock &clock = systemClock())
    {
        return decideAlignment(*engine, budget, o, std::nullopt, viewport, clock);
    }

    // Applying comes last, so the next step starts from what this one decided. Tests that need a
    // viewport, budget or clock of their own call admit and decide directly.
    AlignmentDecision step(const QString &text, qint64 advanceSamples = 16000)
    {
        const AlignmentDecision decision = decide(admit(text, advanceSamples));
        applyDecision(*engine, decision);
        return decision;
    }
};
