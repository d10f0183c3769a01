// The Japanese pack across the worker boundary and in the alignment engine:
// its wire form, the refusal of scripts it cannot read, and a real actor
// following a Japanese script.
#include "support/TestWait.h"
#include "support/language/JapaneseTestSupport.h"

#include "alignment/AlignmentEngine.h"
#include "alignment/AlignmentErrors.h"
#include "alignment/actor/AlignmentActorClient.h"
#include "language/ScriptCompiler.h"
#include "language/TextPreprocessor.h"
#include "language/wire/LanguagePackWire.h"
#include "language/wire/WireValues.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <gtest/gtest.h>

namespace {

ScriptContent preprocess(const QString &text)
{
    return textPreprocessorProvider().preprocessScriptText(text).content;
}

// Turns the state of a future into text, so that one EXPECT_EQ can tell pending, failed and
// fulfilled apart and print the error message. Only exceptions derived from std::exception are
// turned into text; others leave the function.
template<typename T>
QString failureText(const ActorFuture<T> &future)
{
    // Must come first: without it a future that is still running, and so has no failure yet, could
    // be reported as holding a value.
    if (!future.isFinished())
        return QStringLiteral("<pending>");
    try {
        // An exception_ptr gives no access to its message, so the error is thrown again and read
        // in the handler below.
        if (const std::exception_ptr error = futureFailure(future))
            std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
    return QStringLiteral("<value>");
}

// Builds a final result whose audio window always starts at sample 0 and grows by one second per
// sequence number: sequence 1 ends at sample 16000, sequence 2 at 32000.
SpeechObservation heard(const QString &text, qint64 sequence)
{
    SpeechObservation o;
    o.text = text;
    o.isFinal = true;
    o.source = SpeechResultSource::sherpa;
    o.observationOrigin = SpeechObservationOrigin::active;
    o.sampleRateHz = 16000;
    o.audioWindowStartSample = 0;
    o.audioWindowEndSample = 16000 * sequence;
    o.speechActive = true;
    o.hasSpeechActivitySignal = true;
    o.observationSequence = sequence;
    return o;
}

// The small lexicon with what the followed script needs besides.
JapaneseLexicon followLexicon()
{
    const JapaneseLexicon base = smallLexicon();
    JapaneseReadingMap words = base.words().toHash();
    JapaneseReadingMap kanji = base.kanji().toHash();
    words.insert(readingMap("皆さん=みなさん;行き=いき;明日=あした,あす;音声=おんせい;聞き=きき"));
    kanji.insert(
        readingMap("皆=みな;今=いま,こん;行=ぎょう,いく;明=めい,あかるい;音=おと,おん;声=こえ,せい;聞=ぶん,きく"));
    // Keeps the version of the base lexicon although the entries differ, so the version does not
    // tell the two apart.
    return JapaneseLexicon(base.version(), words, kanji);
}

} // namespace

TEST(JapaneseAlignmentTest, WireFormRebuildsAnEqualPack)
{
    AlignmentCostConfig config;
    // Set by hand so that the comparison of costConfig() after decoding covers a value that really
    // has to travel.
    config.baseSkipCost = 0.7;
    const JapaneseLanguagePack pack(config, builtInReadings(), smallLexicon());
    const QVariantMap map = encodeLanguagePackWire(pack);
    EXPECT_EQ(map.value("kind"), "ja");
    EXPECT_EQ(map.value("kanjiReadings").toMap().value(u("日本語")), u("にほんご"));

    // Through the message codec's kind of copy: maps of plain values only.
    const auto decoded = decodeLanguagePackWire(QVariant(map));
    // The decoder returns the pack through its base type. This pointer only borrows from decoded,
    // which must stay alive while it is used.
    const auto *japanese = dynamic_cast<const JapaneseLanguagePack *>(decoded.get());
    ASSERT_NE(japanese, nullptr);
    EXPECT_EQ(japanese->costConfig(), config);
    EXPECT_EQ(japanese->kanjiReadings(), builtInReadings());
    ASSERT_TRUE(japanese->lexicon());
    EXPECT_EQ(*japanese->lexicon(), smallLexicon());
    const ScriptContent content = preprocess(u("東京タワーへ行きます。2024年の日本語。"));
    // Equal fields are not the whole check: the rebuilt pack must also cut and read a script with
    // kanji, katakana, digits and punctuation as the first one does.
    EXPECT_EQ(render(compileScriptForAlignment(content, *japanese).units),
              render(compileScriptForAlignment(content, pack).units));
    EXPECT_EQ(keysOf(japanese->tokenize(u("とうきょう"))), keysOf(pack.tokenize(u("とうきょう"))));

    // Without a lexicon: no lexicon key, but the readings always travel.
    const QVariantMap bare = encodeLanguagePackWire(JapaneseLanguagePack());
    // QVariantMap keeps its keys sorted, so this list has to be in alphabetical order.
    EXPECT_EQ(bare.keys(), QStringList({"costConfig", "kanjiReadings", "kind"}));
    EXPECT_TRUE(bare.value("kanjiReadings").toMap().isEmpty());
    // The kind alone is enough to decode: a missing lexicon stays absent and missing readings
    // become an empty map.
    const auto rebuilt = decodeLanguagePackWire(QVariantMap{{"kind", "ja"}});
    const auto *plain = dynamic_cast<const JapaneseLanguagePack *>(rebuilt.get());
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(plain->lexicon());
    EXPECT_TRUE(plain->kanjiReadings().isEmpty());

    // A field of the wrong type is refused, not converted. That matters for the number 3 in the
    // next check, which a QVariant could readily turn into a string.
    EXPECT_THROW(decodeLanguagePackWire(QVariantMap{{"kind", "ja"}, {"kanjiReadings", QVariantList{}}}), WireTypeError);
    EXPECT_THROW(decodeLanguagePackWire(QVariantMap{{"kind", "ja"}, {"kanjiReadings", QVariantMap{{"猫", 3}}}}),
                 WireTypeError);
}

TEST(JapaneseAlignmentTest, UnsupportedScriptIsRefusedBeforeTheWorker)
{
    const auto pack = std::make_shared<const JapaneseLanguagePack>(AlignmentCostConfig{}, builtInReadings());
    const ScriptContent unsupported = preprocess(u("日本語の猫です。"));
    // Compiling succeeds even with 猫, which has no reading here; the refusal comes only when an
    // engine or an actor is to be created.
    const auto compiled = std::make_shared<const CompiledScript>(compileScriptForAlignment(unsupported, *pack));
    // Written as try and catch because the message is checked as well as the type.
    try {
        createAlignmentEngine(unsupported, pack, compiled);
        ADD_FAILURE() << "the engine accepted a script with an unread kanji";
    } catch (const AlignmentArgumentError &error) {
        EXPECT_EQ(error.message(), u("language pack does not support V2 cutover for this script."));
    }
    // The lexicon knows every kanji of this one.
    const auto withLexicon =
        std::make_shared<const JapaneseLanguagePack>(AlignmentCostConfig{}, builtInReadings(), smallLexicon());
    const ScriptContent supported = preprocess(u("東京の日本語です。"));
    EXPECT_NO_THROW(createAlignmentEngine(
        supported, withLexicon,
        std::make_shared<const CompiledScript>(compileScriptForAlignment(supported, *withLexicon))));

    // The factory only counts its calls and returns no worker. The counter is declared before the
    // client, so it outlives the callback that refers to it.
    int workersCreated = 0;
    AlignmentActorClientEnvironment environment;
    environment.workerFactory = [&](const QVariantList &, const ActorWorkerEvents &) {
        ++workersCreated;
        return std::unique_ptr<ActorWorkerHandle>();
    };
    AlignmentActorClient client(
        unsupported, pack, AlignmentActorLimits{}, [](const AlignmentActorUnavailable &) {}, environment);
    // Nothing waits here, so the future must already have failed when it is returned; otherwise
    // the text would be <pending>.
    EXPECT_EQ(failureText(client.ensureActorStarted()),
              u("Alignment language pack cannot safely cut over this script."));
    EXPECT_EQ(workersCreated, 0);
}

TEST(JapaneseAlignmentTest, ActorFollowsAJapaneseScript)
{
    const auto pack =
        std::make_shared<const JapaneseLanguagePack>(AlignmentCostConfig{}, builtInReadings(), followLexicon());
    const ScriptContent content =
        preprocess(u("皆さん、こんにちは。今日は東京タワーへ行きます。明日は日本語の音声を聞きます。"));
    // What is checked is where the reading is found, not the decision's time limit: a slow
    // (sanitized, loaded) machine gets all the time it needs.
    AlignmentActorClient client(content, pack, AlignmentActorLimits{.computeBudgetMicros = 10'000'000},
                                [](const AlignmentActorUnavailable &) {});
    // The observation is sent without waiting for the session to begin, so the client has to keep
    // the two in order. Both futures are awaited together below.
    auto begun = client.beginActorSession(u("ja-session"), 1, 1);
    // The recogniser writes the tower in kana and the particle は as わ.
    auto first = client.sendObservation(heard(u("みなさんこんにちわきょうわとうきょうたわーへいきます"), 1), 1000);
    ASSERT_TRUE(waitUntil([&] { return begun.isFinished() && first.isFinished(); }));
    EXPECT_EQ(failureText(begun), u("<value>"));
    // ASSERT and not EXPECT, because result() below may only be read if there is a value.
    ASSERT_EQ(failureText(first), u("<value>"));
    // The end is exclusive: タワー starts at offset 15 of the script and is three characters long,
    // which gives 18. The focus may lie further on, since へいきます was heard too.
    const qsizetype towerEnd = content.rawText.indexOf(u("タワー")) + 3;
    EXPECT_GE(first.result().focus.partialEndIndex, towerEnd) << first.result().commitReason.toStdString();
    client.closeActor();
}
