/*
 * Starts both shared dictionary loads from the container's providers and drops the returned
 * futures, so the caller is not held up.
 */
#include "language/lexicon/DictionaryLoads.h"

#include "language/lexicon/CmuDictProvider.h"
#include "language/lexicon/JapaneseDictProvider.h"

void startDictionaryLoads(ProviderContainer &container)
{
    container.read(cmuDictionaryProvider)->loadCmuDict();
    container.read(japaneseDictionaryProvider)->loadJapaneseLexicon();
}
