// script-tool preprocess FILE
// Prints what the language layer makes of a script, as JSON on stdout.
#include "language/StructuralSpanExtractor.h"
#include "language/TextPreprocessor.h"

#include "core/Log.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>
#include <cstdio>
#include <exception>

namespace {

int usage()
{
    std::fprintf(stderr, "usage: script-tool preprocess FILE\n");
    return 2;
}

bool readUtf8File(const QString &path, QString &text)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        return false;
    }
    text = QString::fromUtf8(file.readAll());
    return true;
}

QJsonArray spansJson(const QList<StructuralSpan> &spans)
{
    QJsonArray array;
    for (const StructuralSpan &span : spans)
        array.append(QJsonObject{{"start", span.start}, {"end", span.end}, {"kind", structuralSpanKindName(span.kind)}});
    return array;
}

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
    const StructuralSplit split = StructuralSpanExtractor::extractStructuralSpans(content.rawText, content.words);
    return QJsonObject{{"displayText", content.rawText},
                       {"words", words},
                       {"paragraphBreaks", breaks},
                       {"lineSpacing", spacing},
                       {"spans", spansJson(split.structuralSpans)}};
}

void printJson(const QJsonObject &object)
{
    const QByteArray bytes = QJsonDocument(object).toJson(QJsonDocument::Indented);
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    debugLogSink = [](const QString &) {};
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return usage();
    try {
        if (args.at(0) == QLatin1String("preprocess") && args.size() == 2) {
            QString text;
            if (!readUtf8File(args.at(1), text))
                return 1;
            printJson(preprocessJson(textPreprocessorProvider().preprocessScriptText(text)));
            return 0;
        }
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return usage();
}
