// script-tool preprocess FILE
// script-tool compile --pack zh|en|ja FILE
// script-tool tokenize --pack zh|en|ja TEXT
// script-tool shortcut TEXT...
// script-tool stats FILE
// script-tool import FILE
// script-tool export --format pdf|markdown|txt --title T [--description D] [--created ISO] [--updated ISO] FILE
// Prints what the language layer makes of a script or a recognised text, how shortcut texts
// read, the editor's statistics of a file, or a document as the app imports or exports it.
// Files above 2 MiB are refused.
#include "language/ChineseLanguagePack.h"
#include "language/CompiledScriptJson.h"
#include "language/LanguageArgumentError.h"
#include "language/ScriptCompiler.h"
#include "language/StructuralSpanExtractor.h"
#include "language/TextPreprocessor.h"
#include "language/english/EnglishLanguagePack.h"
#include "language/japanese/JapaneseLanguagePack.h"
#include "language/lexicon/CmuDictProvider.h"
#include "language/lexicon/JapaneseDictProvider.h"
#include "teleprompter/follow/LanguagePackChoice.h"

#include "DocumentCommands.h"
#include "core/Log.h"
#include "core/ShortcutBinding.h"
#include "library/ScriptStats.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>
#include <cstdio>
#include <exception>
#include <memory>

namespace {

// Returns the exit code as well as printing, so callers can write `return usage()`. Code 2 marks a
// command line that was not understood; a file that cannot be read or a caught exception ends in 1
// instead.
int usage()
{
    std::fprintf(stderr, "usage: script-tool preprocess FILE\n"
                         "       script-tool compile --pack zh|en|ja FILE\n"
                         "       script-tool tokenize --pack zh|en|ja TEXT\n"
                         "       script-tool shortcut TEXT...\n"
                         "       script-tool stats FILE\n"
                         "       script-tool import FILE\n"
                         "       script-tool export --format pdf|markdown|txt --title T [--description D]\n"
                         "                          [--created ISO] [--updated ISO] FILE\n");
    return 2;
}

// Far longer than any script; the JSON of a larger file would take minutes and gigabytes.
constexpr qint64 maxScriptFileBytes = 2 * 1024 * 1024;

// On failure this has already printed the reason to stderr and left `text` untouched, so the
// caller only has to return 1. Malformed UTF-8 is no failure: fromUtf8 puts replacement characters
// in its place.
bool readUtf8File(const QString &path, QString &text)
{
    const QFileInfo info(path);
    // Tested before opening so that a folder gets a clear message of its own rather than the
    // system's error text.
    if (info.isDir()) {
        std::fprintf(stderr, "script-tool: cannot read %s: it is a folder\n", qPrintable(path));
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "script-tool: cannot read %s: %s\n", qPrintable(path), qPrintable(file.errorString()));
        return false;
    }
    // Checked before readAll so an oversized file is never loaded into memory. The limit itself is
    // allowed: 2097152 bytes pass, 2097153 are refused.
    if (file.size() > maxScriptFileBytes) {
        std::fprintf(stderr, "script-tool: %s is %lld bytes; scripts above %lld bytes (2 MiB) are refused\n",
                     qPrintable(path), static_cast<long long>(file.size()), static_cast<long long>(maxScriptFileBytes));
        return false;
    }
    text = QString::fromUtf8(file.readAll());
    return true;
}

// The pack named on the command line; the English and Japanese ones carry the app's dictionaries.
const AlignmentLanguagePack *packNamed(const QString &name)
{
    // Names are matched exactly, so "EN" counts as unknown. The caller does not own the returned
    // pack and must not delete it.
    if (name == QLatin1String("zh"))
        return &ChineseLanguagePack::defaultPack();
    if (name == QLatin1String("en")) {
        // A function-local static is built on the first request and lives until the program ends,
        // which keeps the returned pointer valid. Runs that never ask for this pack don't pay for
        // loading the dictionary.
        static const EnglishLanguagePack english = [] {
            const std::shared_ptr<CmuDictProvider> dictionary = sharedCmuDictProvider();
            // Loading hands back a future, so wait here: the next line takes the lexicon from the
            // dictionary and could otherwise run before the entries are in.
            dictionary->loadCmuDict().waitForFinished();
            return EnglishLanguagePack({}, englishLexiconForPack(*dictionary));
        }();
        return &english;
    }
    if (name == QLatin1String("ja")) {
        // Built once on first use, with the same wait before the lexicon is taken as for English.
        // The pack also receives the built-in kanji readings.
        static const JapaneseLanguagePack japanese = [] {
            const std::shared_ptr<JapaneseDictProvider> dictionary = sharedJapaneseDictProvider();
            dictionary->loadJapaneseLexicon().waitForFinished();
            return JapaneseLanguagePack({}, builtInJapaneseKanjiReadings(), japaneseLexiconForPack(*dictionary));
        }();
        return &japanese;
    }
    // The null result tells main to stop with exit code 2; the message is already out, so main
    // adds none.
    std::fprintf(stderr, "script-tool: unknown pack: %s\n", qPrintable(name));
    return nullptr;
}

// QJsonObject keeps its keys sorted, so the printed order is alphabetical and not the order
// written in the initialisers. Arrays keep the order of the lists they are filled from.
QJsonObject preprocessJson(const PreprocessedScript &result)
{
    const ScriptContent &content = result.content;
    QJsonArray words;
    for (const ScriptWord &word : content.words)
        words.append(QJsonObject{{"text", word.text},
                                 {"start", word.startCharIndex},
                                 {"end", word.endCharIndex},
                                 {"paragraph", word.paragraphIndex},
                                 {"index", word.wordIndex}});
    QJsonArray breaks;
    for (int offset : content.paragraphBreaks)
        breaks.append(offset);
    QJsonArray spacing;
    for (const LineSpacing &line : result.lineSpacing.lines)
        spacing.append(QJsonObject{{"line", line.lineOrdinal}, {"blankLinesBefore", line.blankLinesBefore}});
    // The spans are extracted from the preprocessed text and its words, the same text that is
    // printed as "displayText", not from the file as read.
    const StructuralSplit split = StructuralSpanExtractor::extractStructuralSpans(content.rawText, content.words);
    return QJsonObject{{"displayText", content.rawText},
                       {"words", words},
                       {"paragraphBreaks", breaks},
                       {"lineSpacing", spacing},
                       {"spans", structuralSpansToJson(split.structuralSpans)}};
}

// toJson yields UTF-8, and writing the bytes with their length avoids any conversion to the local
// encoding. The errors printed in this file go to stderr, so they don't mix with the JSON on
// stdout.
void printJson(const QJsonObject &object)
{
    const QByteArray bytes = QJsonDocument(object).toJson(QJsonDocument::Indented);
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
}

} // namespace

int main(int argc, char **argv)
{
    // Collected by hand because the choice between the two application classes depends on the
    // arguments, and QCoreApplication::arguments() needs an application to exist first.
    QStringList rawArgs;
    for (int i = 1; i < argc; ++i)
        rawArgs.append(QString::fromLocal8Bit(argv[i]));
    // Drawing (PDF export) needs a GUI application; without a display it runs offscreen.
    if (documentCommandNeedsGui(rawArgs) && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") &&
        qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const std::unique_ptr<QCoreApplication> app(documentCommandNeedsGui(rawArgs) ? new QGuiApplication(argc, argv)
                                                                                 : new QCoreApplication(argc, argv));
    // Replaced with a sink that does nothing before any command runs, so debug messages sent to it
    // are dropped.
    debugLogSink = [](const QString &) {};
    // Without the program name, "script-tool stats a.txt" becomes {"stats", "a.txt"}, so the sizes
    // compared below count the command itself. The empty check must come before the first
    // args.at(0).
    const QStringList args = app->arguments().mid(1);
    if (args.isEmpty())
        return usage();
    // The condition tests whether a result is present, not its value: an exit code of 0 also ends
    // the run here. Only an empty optional lets the commands below have their turn.
    if (const std::optional<int> result = runDocumentCommand(args))
        return *result;
    try {
        if (args.at(0) == QLatin1String("preprocess") && args.size() == 2) {
            QString text;
            if (!readUtf8File(args.at(1), text))
                return 1;
            printJson(preprocessJson(textPreprocessorProvider().preprocessScriptText(text)));
            return 0;
        }
        if (args.at(0) == QLatin1String("shortcut")) {
            // One line per text: its stored form, its label and whether it is reserved.
            for (const QString &text : args.mid(1)) {
                // A text that does not parse still gets its line, with an empty "form", the label
                // "Not set" and "reserved" false. The test of `binding` must stay ahead of each
                // dereference.
                const std::optional<ShortcutBinding> binding = parseShortcut(text);
                const QJsonObject line{{"text", text},
                                       {"form", binding ? formatShortcut(*binding) : QString()},
                                       {"label", binding ? shortcutDisplayLabel(*binding) : QStringLiteral("Not set")},
                                       {"reserved", binding && isReservedSystemShortcut(*binding)}};
                // Compact JSON has no line end of its own; the added one keeps one object per
                // line.
                const QByteArray bytes = QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n';
                std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
            }
            return 0;
        }
        if (args.at(0) == QLatin1String("stats") && args.size() == 2) {
            QString text;
            if (!readUtf8File(args.at(1), text))
                return 1;
            // Estimated once, so the four languages format the same number. "characters" below is
            // QString's size in UTF-16 units, so an emoji outside the basic plane counts as 2.
            const qint64 seconds = estimateReadingTime(text);
            printJson(QJsonObject{{"characters", text.size()},
                                  {"lines", countEditorLines(text)},
                                  {"seconds", seconds},
                                  {"en", formatReadingTime(seconds, AppUiLanguage::english)},
                                  {"zh-Hans", formatReadingTime(seconds, AppUiLanguage::simplifiedChinese)},
                                  {"zh-Hant", formatReadingTime(seconds, AppUiLanguage::traditionalChinese)},
                                  {"ja", formatReadingTime(seconds, AppUiLanguage::japanese)}});
            return 0;
        }
        // Both commands share one fixed shape of four arguments: command, "--pack", pack name,
        // then the input. With "--pack" after the input nothing matches and the usage text
        // appears.
        if ((args.at(0) == QLatin1String("compile") || args.at(0) == QLatin1String("tokenize")) && args.size() == 4 &&
            args.at(1) == QLatin1String("--pack")) {
            const AlignmentLanguagePack *pack = packNamed(args.at(2));
            if (!pack)
                return 2;
            // Here the last argument is the text itself; for compile it is the path of a file.
            if (args.at(0) == QLatin1String("tokenize")) {
                printJson(QJsonObject{{"tokens", alignmentTokensToJson(pack->tokenize(args.at(3)))}});
                return 0;
            }
            QString text;
            if (!readUtf8File(args.at(3), text))
                return 1;
            // The same preprocessing as in the preprocess command, so both show the same
            // "displayText" for a file. The compiler gets this content, not the raw file.
            const ScriptContent content = textPreprocessorProvider().preprocessScriptText(text).content;
            QJsonObject object = compiledScriptToJson(compileScriptForAlignment(content, *pack));
            object.insert("displayText", content.rawText);
            printJson(object);
            return 0;
        }
    } catch (const LanguageArgumentError &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    // Reached by an unknown command and by a known one with the wrong number of arguments, such as
    // "stats" without a file.
    return usage();
}
