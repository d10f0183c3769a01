// Writes the compact form of a generated lexicon, the one the app reads:
//   lexicon-compact english cmudict.json cmudict.lex
//   lexicon-compact japanese japanese_lexicon.json japanese_lexicon.lex
// The JSON is read by the app's own loaders, so both forms hold the same lexicon.
#include "language/lexicon/CmuDictProvider.h"
#include "language/lexicon/JapaneseDictProvider.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <cstdio>

namespace {

int failWith(const QString &message)
{
    std::fprintf(stderr, "lexicon-compact: %s\n", qPrintable(message));
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4 || (args.at(1) != QLatin1String("english") && args.at(1) != QLatin1String("japanese")))
        return failWith(QStringLiteral("usage: lexicon-compact english|japanese IN.json OUT.lex"));
    QFile in(args.at(2));
    if (!in.open(QIODevice::ReadOnly))
        return failWith(QStringLiteral("cannot read %1: %2").arg(in.fileName(), in.errorString()));
    const QByteArray json = in.readAll();

    QString error;
    QByteArray compact;
    if (args.at(1) == QLatin1String("english")) {
        const std::optional<PronunciationTable> table = decodeCmuDict(json, error);
        if (!table || table->isEmpty())
            return failWith(QStringLiteral("%1 holds no dictionary: %2").arg(in.fileName(), error));
        compact = packLexiconTables({*table});
    } else {
        const std::optional<JapaneseLexicon> lexicon = decodeJapaneseLexicon(json, error);
        if (!lexicon || japaneseLexiconIsEmpty(*lexicon))
            return failWith(QStringLiteral("%1 holds no lexicon: %2").arg(in.fileName(), error));
        compact = compactJapaneseLexicon(*lexicon);
    }

    QSaveFile out(args.at(3));
    if (!out.open(QIODevice::WriteOnly) || out.write(compact) != compact.size() || !out.commit())
        return failWith(QStringLiteral("cannot write %1: %2").arg(out.fileName(), out.errorString()));
    return 0;
}
