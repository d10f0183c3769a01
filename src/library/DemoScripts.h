#pragma once
// The two built-in demo scripts and the texts earlier versions of the app
// shipped, so unedited copies in a library can be brought up to date.
#include <QSet>
#include <QString>
#include <QStringList>

struct DemoScriptText {
    QString title;
    QString description;
    QStringList tags;
    QString content;
    // Earlier texts of this demo, the current one included.
    QStringList earlierContents;
};

const DemoScriptText &chineseDemoScript();
const DemoScriptText &englishDemoScript();

// Legacy fixed identities of the two demos.
const QStringList &legacyChineseDemoUuids();
const QStringList &legacyEnglishDemoUuids();

// SHA-256 digests of every demo text the app has shipped; a stored demo
// whose content has one of them has not been edited by its owner.
const QSet<QString> &knownDemoDigests();

// SHA-256 of the UTF-8 bytes, 64 lower-case hexadecimal characters.
QString contentDigest(const QString &text);
