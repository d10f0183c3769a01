#pragma once
// The Japanese pronunciation dictionary of the app, read once per process
// from the asset "assets/models/japanese/japanese_lexicon.json":
//   {"words": {word: [reading, ...]}, "kanji": {character: [reading, ...]}}
// Either member may be missing; other members are ignored. The app reads the
// compact form the build writes beside it ("japanese_lexicon.lex": the words,
// the kanji and the words' readings as three lexicon tables) when it is there;
// an asset may hold either form.
//
// Loading reads and decodes on a pool thread. A missing or malformed asset
// is logged (tag "JapaneseDictProvider") and leaves both maps empty: the
// provider then counts as loaded and never tries again; callers never see
// an error.
#include <QFuture>
#include <QString>
#include <memory>
#include <optional>

#include "core/Providers.h"
#include "language/lexicon/JapaneseLexicon.h"
#include "language/lexicon/LexiconAssets.h"
#include "language/lexicon/OnceLoad.h"

class JapaneseDictProvider
{
public:
    static constexpr char logTag[] = "JapaneseDictProvider";
    static constexpr char assetKey[] = "assets/models/japanese/japanese_lexicon.json";
    static constexpr char compactAssetKey[] = "assets/models/japanese/japanese_lexicon.lex";

    explicit JapaneseDictProvider(AssetReader reader = compactFormFirst(fileAssetReader(),
                                                                        QString::fromLatin1(assetKey),
                                                                        QString::fromLatin1(compactAssetKey)));

    // Starts the load, or joins the one in progress; the future finishes when
    // the maps are present. Never fails.
    QFuture<void> loadJapaneseLexicon();

    // Both maps present (possibly empty after a failed load).
    bool isLoaded() const;
    // Absent until loaded; read-only shares of the loaded tables.
    std::optional<ReadingTable> words() const;
    std::optional<ReadingTable> kanji() const;
    // Absent until loaded; the "none" lexicon after a failed load.
    std::optional<JapaneseLexicon> lexicon() const;
    QString version() const { return QString::fromLatin1(japaneseDictVersion); }

private:
    AssetReader m_reader;
    OnceLoad<JapaneseLexicon> m_load;
};

// The dictionary in the app's JSON or compact form, with the dictionary's version; nothing (and
// why in `error`) when it is neither.
std::optional<JapaneseLexicon> decodeJapaneseLexicon(const QByteArray &bytes, QString &error);
// The compact form: the words, the kanji and the words' readings.
QByteArray compactJapaneseLexicon(const JapaneseLexicon &lexicon);

// The process's one dictionary, created on first use and kept for the app's
// life, so its asset is read at most once per process.
std::shared_ptr<JapaneseDictProvider> sharedJapaneseDictProvider();

// The app-wide provider: every container gets the process's one dictionary.
inline const Provider<std::shared_ptr<JapaneseDictProvider>>
    japaneseDictionaryProvider([](ProviderRef &) { return sharedJapaneseDictProvider(); },
                               "japaneseDictionaryProvider");

// The lexicon for the Japanese pack: the "none" lexicon when the dictionary is
// not loaded or holds nothing, else the dictionary's maps (shared).
JapaneseLexicon japaneseLexiconFromDict(const JapaneseDictProvider &provider);

// The lexicon to build a Japanese pack with, or none. A dictionary that failed
// to load gives none rather than the empty lexicon: a pack holding the empty
// lexicon refuses every script with kanji, while a pack without one still
// reads its built-in kanji words.
std::optional<JapaneseLexicon> japaneseLexiconForPack(const JapaneseDictProvider &provider);
