// Random UTF-16 into the Chinese tokenizer and the reading builders: no crash,
// no empty key, and every reading a script word gets can be priced.
#include "driver/QuietLogs.h"
#include "language/ChineseLanguagePack.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QString text;
    for (size_t i = 0; i + 1 < size; i += 2)
        text.append(QChar(char16_t(data[i] | (data[i + 1] << 8))));
    const ChineseLanguagePack &pack = ChineseLanguagePack::defaultPack();
    const QList<AlignmentToken> tokens = pack.tokenize(text);
    for (const AlignmentToken &token : tokens) {
        if (token.key.isEmpty())
            std::abort();
    }
    const QList<Reading> readings = pack.readingsFor(text.left(24));
    for (const Reading &reading : readings) {
        for (const ReadingToken &token : reading) {
            if (token.value.isEmpty())
                std::abort();
            for (const AlignmentToken &heard : tokens.mid(0, 8)) {
                const double cost = pack.substitutionCost(token, heard);
                if (!(cost >= 0.0 && cost <= 1.0))
                    std::abort();
            }
        }
    }
    return 0;
}
