#pragma once
// What the About section and the About dialog say about this build: its version, the licences of
// the data it bundles, and the project's site.
#include <QString>
#include <QStringList>

// "Version 0.1.0 (build 1)" in the UI language.
QString aboutVersionLine();
// One line per bundled data set: what it is, whose, under which licence.
QStringList bundledDataNotices();
// The project's site (the build's product site).
QString projectSiteAddress();
// The About dialog's text (rich text): name, version, tagline, notices, site.
QString aboutDialogText();
