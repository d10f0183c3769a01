#pragma once
// Reading application assets as bytes by their asset key.
//
// Asset keys are relative paths that start with the asset folder's name, such
// as "assets/models/cmudict/cmudict.json". The folder `assets/` lives in the
// asset base directory:
//  - the directory named by the environment variable ORATELLE_ASSET_BASE_DIR
//    when it is set;
//  - otherwise the first of these that holds an `assets/` folder: the install
//    prefix's share/oratelle (<prefix>/bin/Oratelle reads
//    <prefix>/share/oratelle/assets), then the program's directory and its
//    three parents (the build tree keeps it at <build>/assets, beside the
//    Oratelle program, and test and benchmark programs below find it too);
//  - otherwise the program's directory (reads then fail cleanly).
// Without a QCoreApplication the search starts from the working directory.
#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

struct AssetReadResult {
    std::optional<QByteArray> bytes; // absent when the read failed
    QString error;                   // why it failed
};

// Reads one asset by key. Must be callable from any thread.
using AssetReader = std::function<AssetReadResult(const QString &assetKey)>;

inline constexpr char assetBaseDirEnvironmentVariable[] = "ORATELLE_ASSET_BASE_DIR";

QString assetBaseDirectory();

// The asset base directories where packaged files may lie, most specific first: the folder
// named by ORATELLE_ASSET_BASE_DIR, the install prefix's share/oratelle beside the program's
// bin folder, then the program's folder and its three parents.
QStringList appAssetBaseCandidates();

// Reads files below baseDirectory; an empty baseDirectory means
// assetBaseDirectory(), resolved at each read.
AssetReader fileAssetReader(const QString &baseDirectory = QString());

// Reads compactKey in place of assetKey when the reader has it, else assetKey itself: the build
// writes a compact form of a large asset beside it. Other keys read as they are.
AssetReader compactFormFirst(AssetReader reader, QString assetKey, QString compactKey);
