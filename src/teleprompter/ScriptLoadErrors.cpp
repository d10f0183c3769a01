/*
 * Chooses the message for a failed script load by the type of the exception: unsupported readings
 * get advice on script and language, everything else a request to retry.
 */
#include "teleprompter/ScriptLoadErrors.h"

QString scriptLoadFailureText(const std::exception_ptr &error, const AppLocalizations &l10n)
{
    // An exception_ptr reveals its type only when rethrown. Null is skipped, since rethrowing null
    // is undefined, and gets the general message.
    bool missingReadings = false;
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const UnsupportedReadingsError &) {
        missingReadings = true;
    } catch (...) {
    }
    if (missingReadings)
        return l10n.pick(QStringLiteral("部分文字无法准备语音跟随，请检查文稿和识别语言。"),
                         QStringLiteral("部分文字無法準備語音跟隨，請檢查文稿和辨識語言。"),
                         QStringLiteral("一部の文字を音声追従用に準備できませんでした。原稿と認識言語を確認してください。"),
                         QStringLiteral("Some text could not be prepared for voice following. Check the script and "
                                        "speech language."));
    return l10n.pick(QStringLiteral("文稿准备失败，请重试。"), QStringLiteral("文稿準備失敗，請重試。"),
                     QStringLiteral("原稿を準備できませんでした。もう一度お試しください。"),
                     QStringLiteral("Could not prepare this script. Please try again."));
}
