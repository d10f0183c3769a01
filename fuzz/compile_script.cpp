// Random UTF-16 through preprocessing and the Chinese script compiler: no crash,
// and every unit and span passes the validators (the compile would throw otherwise).
#include "driver/QuietLogs.h"
#include "language/ChineseLanguagePack.h"
#include "language/ScriptCompiler.h"
#include "language/TextPreprocessor.h"

#include <cstdint>
#include <cstdlib>
#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QString text;
    for (size_t i = 0; i + 1 < size; i += 2)
        text.append(QChar(char16_t(data[i] | (data[i + 1] << 8))));
    static ChineseWordSegmenter segmenter;
    static TextPreprocessor preprocessor(segmenter);
    try {
        const ScriptContent content = preprocessor.preprocessScriptText(text).content;
        const CompiledScript script = compileScriptForAlignment(content, ChineseLanguagePack::defaultPack());
        validateCompiledUnits(content.rawText, script.units);
        validateStructuralSpans(content.rawText, script.units, script.structuralSpans);
        if (!ChineseLanguagePack::defaultPack().supportsUnits(script.units))
            std::abort();
    } catch (const std::exception &) {
        std::abort();
    }
    return 0;
}
