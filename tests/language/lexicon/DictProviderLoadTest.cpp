/*
 * Drives the two dictionary providers through their asynchronous load, from fixture files on disk
 * and from assets held in memory, and checks the resulting maps, log text and read counts. A load
 * test builds a provider around a reader, starts the load and waits on the returned future before
 * it looks at the maps. Where the log matters, the LogCapture is opened before the load starts, so
 * that the load's messages fall inside it. The load-once tests hold a read open through the fake
 * asset: entered tells that the read has begun, and resume lets it go on.
 */
#include "LexiconTestSupport.h"

#include "language/lexicon/CmuDictProvider.h"
#include "language/lexicon/JapaneseDictProvider.h"
#include "support/LogCapture.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

const QString fixtureBase = QStringLiteral(LEXICON_FIXTURE_BASE_DIR);
// Fake assets are filed under the provider's own key, so both sides follow a change of key. The
// "Missing" cases below spell the paths out and would have to be changed by hand.
const QString jaKey = QString::fromLatin1(JapaneseDictProvider::assetKey);
const QString enKey = QString::fromLatin1(CmuDictProvider::assetKey);

QStringList list(std::initializer_list<const char *> items)
{
    QStringList out;
    for (const char *item : items)
        out.append(QString::fromUtf8(item));
    return out;
}

QString u(const char *text)
{
    return QString::fromUtf8(text);
}

// What a load logged, a message a line (the log's listeners hear it in every build).
std::string loggedText(const LogCapture &capture)
{
    // As one UTF-8 std::string the log can be searched with find and streamed whole into a failure
    // message.
    return capture.lines().join(QLatin1Char('\n')).toStdString();
}

} // namespace

TEST(JapaneseDictProviderTest, LoadsAssetKeepingOnlyPlainReadings)
{
    JapaneseDictProvider provider(fileAssetReader(fixtureBase));
    EXPECT_FALSE(provider.isLoaded());
    // Before a load the map is an absent optional, which differs from the present but empty map
    // that a failed load leaves.
    EXPECT_FALSE(provider.words().has_value());

    LogCapture capture;
    provider.loadJapaneseLexicon().waitForFinished();
    const std::string log = loggedText(capture);

    // Stops the test here on failure, because the lines below dereference the optional maps.
    ASSERT_TRUE(provider.isLoaded());
    const JapaneseReadingMap expectedWords{
        {u("東京"), list({"とうきょう"})},
        // Annotated and empty readings go; the rest are trimmed.
        {u("行く"), list({"いく"})},
        {u("日本"), list({"にっぽん", "にほん"})},
        // Every reading dropped: the word reads as itself.
        {u("読本"), list({"読本"})},
        // Non-text readings are taken in their text form.
        {u("二十"), list({"20", "true"})},
        // "不正" is no array and is left out.
    };
    EXPECT_EQ(*provider.words(), expectedWords);
    // A kanji whose readings are all dropped is left out; so is a non-array.
    const JapaneseReadingMap expectedKanji{{u("日"), list({"にち", "ひ"})}};
    EXPECT_EQ(*provider.kanji(), expectedKanji);
    // The counts cover the entries kept, not those in the file: five keys in expectedWords, with
    // the non-array word not counted, and one kanji.
    EXPECT_NE(log.find("[JapaneseDictProvider] Loaded japanese lexicon: 5 words, 1 kanji"), std::string::npos) << log;
}

TEST(CmuDictProviderTest, LoadsAsset)
{
    CmuDictProvider provider(fileAssetReader(fixtureBase));
    LogCapture capture;
    provider.loadCmuDict().waitForFinished();
    const std::string log = loggedText(capture);

    ASSERT_TRUE(provider.isLoaded());
    const EnglishPronunciationMap expected{{"hello", "HH AH0 L OW1"}, {"world", "W ER1 L D"}, {"read", "R IY1 D"}};
    EXPECT_EQ(*provider.words(), expected);
    EXPECT_NE(log.find("[CmuDictProvider] Loaded cmudict with 3 words"), std::string::npos) << log;
}

TEST(JapaneseDictProviderTest, MissingMembersLoadAsEmptyMaps)
{
    // An absent "words" member gives an empty map and an unknown member is ignored, and neither
    // fails the load. A member that is present with the wrong type does fail it, as WordsNotObject
    // shows below.
    auto assets = FakeAssets::with(jaKey, R"({"kanji": {"日": ["にち"]}, "extra": 1})");
    JapaneseDictProvider provider(FakeAssets::readerFor(assets));
    provider.loadJapaneseLexicon().waitForFinished();
    EXPECT_TRUE(provider.words()->isEmpty());
    EXPECT_EQ(provider.kanji()->size(), 1);
}

// One unusable input, shared by the Japanese and the English suite. The errorPart is a piece of
// the logged reason, not the whole message.
struct BrokenAsset {
    const char *name;
    std::optional<QByteArray> bytes; // absent: the asset cannot be read
    const char *errorPart;

    // GoogleTest finds this through the argument's type and prints the case name instead of
    // dumping the raw bytes.
    friend void PrintTo(const BrokenAsset &c, std::ostream *os) { *os << c.name; }
};

class JapaneseBrokenAssetTest : public testing::TestWithParam<BrokenAsset>
{
};

// Runs once per broken input and expects the same end state whether the read or the parsing
// failed.
TEST_P(JapaneseBrokenAssetTest, EndsLoadedWithEmptyMapsAndLogs)
{
    const BrokenAsset &c = GetParam();
    // Without bytes the asset store stays empty, so the read itself fails; the other cases are
    // read and then rejected for their content.
    auto assets = c.bytes ? FakeAssets::with(jaKey, *c.bytes) : std::make_shared<FakeAssets>();
    JapaneseDictProvider provider(FakeAssets::readerFor(assets));

    LogCapture capture;
    provider.loadJapaneseLexicon().waitForFinished();
    const std::string log = loggedText(capture);

    // Loaded means that the attempt has ended, not that there is data.
    ASSERT_TRUE(provider.isLoaded());
    EXPECT_TRUE(provider.words()->isEmpty());
    // WordsNotObject carries a good kanji member and KanjiNotObject a good words member, so two
    // empty maps show that nothing is kept from a half-good file.
    EXPECT_TRUE(provider.kanji()->isEmpty());
    EXPECT_NE(log.find("[JapaneseDictProvider] Failed to load japanese lexicon: "), std::string::npos) << log;
    EXPECT_NE(log.find(c.errorPart), std::string::npos) << log;
    EXPECT_EQ(japaneseLexiconFromDict(provider), JapaneseLexicon::none());

    // A failed load is final: no second read.
    provider.loadJapaneseLexicon().waitForFinished();
    // The count is 1 in the Missing case too, so a read that fails also uses up the single
    // attempt.
    EXPECT_EQ(assets->reads.load(), 1);
}

// The case name becomes the test's suffix, so it must be unique within the suite and hold only
// letters and digits. NotJson asks only for the word "offset", which leaves the position and the
// parser's wording free.
INSTANTIATE_TEST_SUITE_P(
    Cases, JapaneseBrokenAssetTest,
    testing::Values(BrokenAsset{"Missing", std::nullopt, "no asset assets/models/japanese/japanese_lexicon.json"},
                    BrokenAsset{"NotJson", QByteArray("{\"words\": {"), "offset"},
                    BrokenAsset{"TopLevelArray", QByteArray(R"([{"words": {}}])"), "top level is not an object"},
                    BrokenAsset{"WordsNotObject", QByteArray(R"({"words": ["東京"], "kanji": {"日": ["にち"]}})"),
                                "\"words\" is not an object"},
                    BrokenAsset{"KanjiNotObject", QByteArray(R"({"words": {"東京": ["とうきょう"]}, "kanji": 3})"),
                                "\"kanji\" is not an object"}),
    [](const testing::TestParamInfo<BrokenAsset> &info) { return std::string(info.param.name); });

class CmuBrokenAssetTest : public testing::TestWithParam<BrokenAsset>
{
};

// The English counterpart has only one map to empty, and its conversion must give the none lexicon
// as well.
TEST_P(CmuBrokenAssetTest, EndsLoadedWithEmptyMapAndLogs)
{
    const BrokenAsset &c = GetParam();
    auto assets = c.bytes ? FakeAssets::with(enKey, *c.bytes) : std::make_shared<FakeAssets>();
    CmuDictProvider provider(FakeAssets::readerFor(assets));

    LogCapture capture;
    provider.loadCmuDict().waitForFinished();
    const std::string log = loggedText(capture);

    ASSERT_TRUE(provider.isLoaded());
    EXPECT_TRUE(provider.words()->isEmpty());
    EXPECT_NE(log.find("[CmuDictProvider] Failed to load cmudict: "), std::string::npos) << log;
    EXPECT_NE(log.find(c.errorPart), std::string::npos) << log;
    EXPECT_EQ(englishLexiconFromDict(provider), EnglishLexicon::none());
}

// ValueNotString has a valid "hello" beside the bad "two", yet the map must end empty: one bad
// value rejects the whole dictionary. The Japanese loader instead leaves out a single word whose
// value is no array.
INSTANTIATE_TEST_SUITE_P(
    Cases, CmuBrokenAssetTest,
    testing::Values(BrokenAsset{"Missing", std::nullopt, "no asset assets/models/cmudict/cmudict.json"},
                    BrokenAsset{"NotJson", QByteArray("{\"hello\": \"HH"), "offset"},
                    BrokenAsset{"TopLevelArray", QByteArray(R"(["hello"])"), "top level is not an object"},
                    BrokenAsset{"ValueNotString", QByteArray(R"({"hello": "HH AH0 L OW1", "two": ["T UW1"]})"),
                                "the value of \"two\" is not a string"}),
    [](const testing::TestParamInfo<BrokenAsset> &info) { return std::string(info.param.name); });

// The form is told from the bytes, not from the key: the first provider gets compact data under
// the JSON key and still loads it.
TEST(DictProviderFormTest, ReadsTheCompactFormWhereverTheReaderFindsIt)
{
    const JapaneseLexicon lexicon(QStringLiteral("v"), {{u("東京"), list({"とうきょう"})}},
                                  {{u("日"), list({"にち"})}});
    const QByteArray compact = compactJapaneseLexicon(lexicon);
    const QString compactKey = QString::fromLatin1(JapaneseDictProvider::compactAssetKey);

    // An asset holding the compact form loads it as it is.
    JapaneseDictProvider direct(FakeAssets::readerFor(FakeAssets::with(jaKey, compact)));
    direct.loadJapaneseLexicon().waitForFinished();
    EXPECT_EQ(*direct.words(), lexicon.words());
    // Compares the set of readings as well as the words, since the compact form must bring back
    // both.
    EXPECT_EQ(direct.lexicon()->wordReadings(), lexicon.wordReadings());

    // The app's reader takes the compact form beside the JSON, and the JSON without one.
    auto both = FakeAssets::with(jaKey, R"({"words": {"猫": ["ねこ"]}})");
    // The two forms hold different words on purpose, 東京 in the compact one and 猫 in the JSON, so
    // the loaded word shows which was read.
    both->files.insert(compactKey, compact);
    JapaneseDictProvider preferring(compactFormFirst(FakeAssets::readerFor(both), jaKey, compactKey));
    preferring.loadJapaneseLexicon().waitForFinished();
    EXPECT_TRUE(preferring.words()->contains(u("東京")));
    EXPECT_FALSE(preferring.words()->contains(u("猫")));
    // Here the store has nothing under the compact key, so the wrapped reader has to go on to the
    // JSON key.
    JapaneseDictProvider falling(compactFormFirst(
        FakeAssets::readerFor(FakeAssets::with(jaKey, R"({"words": {"猫": ["ねこ"]}})")), jaKey, compactKey));
    falling.loadJapaneseLexicon().waitForFinished();
    EXPECT_TRUE(falling.words()->contains(u("猫")));

    // A damaged compact form fails the load like damaged JSON.
    JapaneseDictProvider damaged(FakeAssets::readerFor(FakeAssets::with(jaKey, compact.left(compact.size() / 2))));
    LogCapture capture;
    damaged.loadJapaneseLexicon().waitForFinished();
    const std::string log = loggedText(capture);
    EXPECT_TRUE(damaged.words()->isEmpty());
    EXPECT_NE(log.find("[JapaneseDictProvider] Failed to load japanese lexicon: the lexicon file is cut short"),
              std::string::npos)
        << log;
    // Japanese compact data under the English key must end as an empty map, not be misread as
    // pronunciations.
    CmuDictProvider wrongCount(FakeAssets::readerFor(FakeAssets::with(enKey, compact)));
    wrongCount.loadCmuDict().waitForFinished();
    EXPECT_TRUE(wrongCount.words()->isEmpty());
}

TEST(DictProviderFileTest, MissingFileNamesThePath)
{
    QTemporaryDir empty;
    CmuDictProvider provider(fileAssetReader(empty.path()));
    LogCapture capture;
    provider.loadCmuDict().waitForFinished();
    const std::string log = loggedText(capture);
    EXPECT_TRUE(provider.words()->isEmpty());
    // Built from base directory and key, this is the full path that the log has to name, not just
    // the key.
    const QString path = QDir(empty.path()).filePath(enKey);
    EXPECT_NE(log.find(path.toStdString()), std::string::npos) << log;
}

TEST(DictProviderLoadOnceTest, SecondCallWaitsForTheFirstLoad)
{
    auto assets = FakeAssets::with(enKey, R"({"hello": "HH AH0 L OW1"})");
    // Set before the load starts, since the read runs on another thread and could otherwise pass
    // before the hold is in place.
    assets->holdReads = true;
    CmuDictProvider provider(FakeAssets::readerFor(assets));

    QFuture<void> first = provider.loadCmuDict();
    // Without this wait the unfinished futures below could merely mean that the read had not
    // started yet.
    assets->entered.acquire(); // the read has begun and is held
    QFuture<void> second = provider.loadCmuDict();
    EXPECT_FALSE(first.isFinished());
    EXPECT_FALSE(second.isFinished());
    EXPECT_FALSE(provider.isLoaded());

    assets->resume.release();
    // Waits on the second future first, so the checks that follow rest on that future alone and
    // not on the first.
    second.waitForFinished();
    // The waiter sees the loaded map as soon as its future finishes.
    ASSERT_TRUE(provider.isLoaded());
    EXPECT_EQ(provider.words()->value("hello"), "HH AH0 L OW1");
    first.waitForFinished();

    // Once loaded, a further call must hand back a future that is already finished, with the read
    // count still at 1.
    QFuture<void> later = provider.loadCmuDict();
    EXPECT_TRUE(later.isFinished());
    EXPECT_EQ(assets->reads.load(), 1);
    // The read ran off the calling (UI) thread.
    EXPECT_NE(assets->readThread.load(), QThread::currentThread());
}

TEST(DictProviderLoadOnceTest, ConcurrentCallersShareOneRead)
{
    auto assets = FakeAssets::with(jaKey, R"({"words": {"東京": ["とうきょう"]}, "kanji": {}})");
    assets->holdReads = true;
    JapaneseDictProvider provider(FakeAssets::readerFor(assets));

    // Sized before the threads start and not resized after, so each thread writes its own element
    // through a reference that stays valid.
    std::vector<QFuture<void>> futures(8);
    std::vector<std::thread> callers;
    for (auto &future : futures)
        callers.emplace_back([&provider, &future] { future = provider.loadJapaneseLexicon(); });
    // The read is still held here, so a load call that blocked until the data arrived would hang
    // these joins. Joining also makes the futures written by the threads visible to this one.
    for (auto &caller : callers)
        caller.join();
    // Released only after all eight calls have returned, so they all fall within the open load.
    assets->resume.release();
    for (auto &future : futures)
        future.waitForFinished();

    EXPECT_EQ(assets->reads.load(), 1);
    EXPECT_EQ(provider.words()->value(u("東京")), list({"とうきょう"}));
}

TEST(DictProviderLoadOnceTest, ProviderMayGoAwayDuringALoad)
{
    auto assets = FakeAssets::with(enKey, R"({"hello": "HH AH0 L OW1"})");
    assets->holdReads = true;
    QFuture<void> pending;
    {
        // The provider is destroyed at the end of this block while its read is held. A destructor
        // that waited for the load would hang, because resume is released only afterwards, so the
        // running load must not depend on the provider.
        CmuDictProvider provider(FakeAssets::readerFor(assets));
        pending = provider.loadCmuDict();
        assets->entered.acquire();
    }
    assets->resume.release();
    pending.waitForFinished();
    EXPECT_TRUE(pending.isFinished());
}

TEST(DictProviderAppWideTest, OneObjectEachPerProcess)
{
    // Two containers (two UI engines) still share one dictionary of each kind.
    ProviderContainer first;
    ProviderContainer second;
    const auto japanese = first.read(japaneseDictionaryProvider);
    const auto cmu = first.read(cmuDictionaryProvider);
    ASSERT_TRUE(japanese && cmu);
    // These compare pointers, so equality means the very same object and not just equal content.
    EXPECT_EQ(second.read(japaneseDictionaryProvider), japanese);
    EXPECT_EQ(second.read(cmuDictionaryProvider), cmu);
    // Both versions can be asked for without this test starting a load.
    EXPECT_EQ(japanese->version(), "unidic-lite-ja-1.0+kanjidic2-2026-10");
    EXPECT_EQ(cmu->version(), "cmudict-0.7b");

    // Tests and other hosts can hand in their own.
    auto own = std::make_shared<CmuDictProvider>(fileAssetReader(fixtureBase));
    // The override holds for this container and leaves the shared object out of it.
    ProviderContainer overridden({cmuDictionaryProvider.overrideWithValue(own)});
    EXPECT_EQ(overridden.read(cmuDictionaryProvider), own);
}
