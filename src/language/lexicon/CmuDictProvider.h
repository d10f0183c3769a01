#pragma once
// The English pronunciation dictionary of the app, read once per process
// from the asset "assets/models/cmudict/cmudict.json", a JSON object mapping
// each lower-case word to its ARPAbet pronunciation ("HH AH0 L OW1"). The app
// reads the compact form the build writes beside it ("cmudict.lex", one
// lexicon table) when it is there; an asset may hold either form.
//
// Loading reads and decodes on a pool thread. A missing or malformed asset
// (a top level that is not an object, a value that is not a string) is logged
// (tag "CmuDictProvider") and leaves the map empty: the provider then counts
// as loaded and never tries again; callers never see an error.
#include <QFuture>
#include <QString>
#include <memory>
#include <optional>

#include "core/Providers.h"
#include "language/lexicon/EnglishLexicon.h"
#include "language/lexicon/LexiconAssets.h"
#include "language/lexicon/OnceLoad.h"

class CmuDictProvider
{
public:
    static constexpr char logTag[] = "CmuDictProvider";
    static constexpr char assetKey[] = "assets/models/cmudict/cmudict.json";
    static constexpr char compactAssetKey[] = "assets/models/cmudict/cmudict.lex";

    explicit CmuDictProvider(AssetReader reader = compactFormFirst(fileAssetReader(), QString::fromLatin1(assetKey),
                                                                   QString::fromLatin1(compactAssetKey)));

    // Starts the load, or joins the one in progress; the future finishes when
    // the map is present. Never fails.
    QFuture<void> loadCmuDict();

    bool isLoaded() const;
    // Absent until loaded; a read-only share of the loaded table.
    std::optional<PronunciationTable> words() const;
    QString version() const { return QString::fromLatin1(cmuDictVersion); }

private:
    AssetReader m_reader;
    OnceLoad<PronunciationTable> m_load;
};

// The process's one dictionary, created on first use and kept for the app's
// life, so its asset is read at most once per process.
std::shared_ptr<CmuDictProvider> sharedCmuDictProvider();

// The dictionary in the app's JSON or compact form; nothing (and why in `error`) when it is neither.
std::optional<PronunciationTable> decodeCmuDict(const QByteArray &bytes, QString &error);

// The app-wide provider: every container gets the process's one dictionary.
inline const Provider<std::shared_ptr<CmuDictProvider>>
    cmuDictionaryProvider([](ProviderRef &) { return sharedCmuDictProvider(); }, "cmuDictionaryProvider");

// The lexicon for the English pack: the "none" lexicon when the dictionary is
// not loaded or empty, else its map.
EnglishLexicon englishLexiconFromDict(const CmuDictProvider &provider);

// The lexicon to build an English pack with: none before the dictionary is
// loaded, else englishLexiconFromDict (the "none" lexicon after a failed
// load, so the pack reports the version "none").
std::optional<EnglishLexicon> englishLexiconForPack(const CmuDictProvider &provider);
