/*
 * Picks the recognition language by counting the letters of each script against fixed thresholds,
 * and falls back from the setting to that result and then to the platform locale.
 */
#include "speech/session/RecognitionLanguage.h"

#include "core/CharacterClasses.h"

DetectedSpeechLanguage detectScriptSpeechLanguage(const QString &text)
{
    qint64 han = 0;
    qint64 kana = 0;
    qint64 latin = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        char32_t codePoint = text.at(i).unicode();
        // Joins a surrogate pair into one code point and skips its second half, so the halves are
        // not classified on their own.
        if (QChar::isHighSurrogate(codePoint) && i + 1 < size && text.at(i + 1).isLowSurrogate()) {
            codePoint = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            ++i;
        }
        if (isBmpHanIdeograph(codePoint))
            ++han;
        else if (isKana(codePoint))
            ++kana;
        else if (isAsciiLetter(codePoint))
            ++latin;
    }
    const qint64 total = han + kana + latin;
    // Five letters give no answer, six may; this also keeps the divisions below away from zero.
    if (total <= 5)
        return {};
    const double all = double(total);
    const double kanaHan = double(kana + han);
    // Japanese must be tested before Chinese, because its text mixes kana with Han: 3 kana and 5
    // Han count as 8 of 8 here, while the Chinese test alone would accept them at 5 / 8 = 0.625.
    if (kana >= 2 && kanaHan / all >= 0.6 && kanaHan >= 1.35 * double(latin))
        return {QStringLiteral("ja-JP")};
    if (double(han) / all >= 0.6 && double(han) >= 1.35 * double(latin))
        return {QStringLiteral("zh")};
    if (double(latin) / all >= 0.6 && double(latin) >= 1.35 * double(han))
        return {QStringLiteral("en-US")};
    return {};
}

QString effectiveSpeechLanguage(const QString &speechLanguageSetting, const DetectedSpeechLanguage &scriptLanguage,
                                const QLocale &platformLocale)
{
    if (speechLanguageSetting != QLatin1String("system"))
        return speechLanguageSetting;
    if (scriptLanguage.language)
        return *scriptLanguage.language;
    // QLocale already maps obsolete codes (iw, in, ji) to their current ones.
    const QString code = QLocale::languageToCode(platformLocale.language());
    if (code.startsWith(QLatin1String("zh")))
        return QStringLiteral("zh");
    if (code.startsWith(QLatin1String("ja")))
        return QStringLiteral("ja-JP");
    return QStringLiteral("en-US");
}
