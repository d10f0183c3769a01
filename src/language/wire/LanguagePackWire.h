#pragma once
// Map forms of a language pack (its kind, cost configuration and lexicon) and of the
// pronunciation lexicons, as they cross to the alignment worker. Each pack kind has
// one arm in the encoder and one in the decoder; a pack type without an arm has no
// wire form.
#include "language/AlignmentCostConfig.h"
#include "language/AlignmentLanguagePack.h"
#include "language/lexicon/EnglishLexicon.h"
#include "language/lexicon/JapaneseLexicon.h"

#include <QVariant>
#include <QVariantMap>
#include <memory>

// Throws WireArgumentError "Alignment cutover isolate does not have a wire codec for <type>."
// for a pack type without an arm.
QVariantMap encodeLanguagePackWire(const AlignmentLanguagePack &pack);
// Throws WireArgumentError for a value that is not a map or names no known kind, and
// WireTypeError for a value of the wrong type inside it.
std::shared_ptr<const AlignmentLanguagePack> decodeLanguagePackWire(const QVariant &value);

QVariantMap costConfigToWire(const AlignmentCostConfig &config);
AlignmentCostConfig costConfigFromWire(const QVariantMap &map);

QVariantMap englishLexiconToWire(const EnglishLexicon &lexicon);
EnglishLexicon englishLexiconFromWire(const QVariantMap &map);

QVariantMap japaneseLexiconToWire(const JapaneseLexicon &lexicon);
JapaneseLexicon japaneseLexiconFromWire(const QVariantMap &map);
