/*
 * Composes the translated texts about the build, as plain strings for the settings block and as
 * one HTML string for the dialog. The dialog text is put together from the other functions here,
 * so a changed notice or address shows in both places.
 */
#include "app/ui/AboutTexts.h"

#include "core/BuildConfig.h"
#include "core/PackageInfo.h"

#include <QCoreApplication>

namespace {
QString aboutText(const char *source)
{
    // The context must equal the one in the QT_TRANSLATE_NOOP marks below; otherwise the lookup
    // misses and the English source appears.
    return QCoreApplication::translate("AboutTexts", source);
}
} // namespace

QString aboutVersionLine()
{
    const PackageInfo info = buildPackageInfo();
    // Both values go into one arg() call, so a "%2" inside the version would not be taken for a
    // placeholder.
    return aboutText(QT_TRANSLATE_NOOP("AboutTexts", "Version %1 (build %2)")).arg(info.version, info.buildNumber);
}

QStringList bundledDataNotices()
{
    return {
        aboutText(QT_TRANSLATE_NOOP("AboutTexts", "English pronunciations: the CMU Pronouncing Dictionary, © Carnegie "
                                                  "Mellon University, BSD 2-Clause licence.")),
        aboutText(
            QT_TRANSLATE_NOOP("AboutTexts", "Japanese word readings: IPAdic, NAIST licence with the ICOT terms.")),
        aboutText(QT_TRANSLATE_NOOP("AboutTexts", "Kanji readings: KANJIDIC2, © Electronic Dictionary Research and "
                                                  "Development Group, EDRDG licence (CC BY-SA 3.0).")),
    };
}

QString projectSiteAddress()
{
    return QString::fromUtf8(buildconfig::productSite);
}

QString aboutDialogText()
{
    QString html =
        QStringLiteral("<p><b>Oratelle</b><br>%1</p><p>%2</p><p>")
            .arg(aboutVersionLine().toHtmlEscaped(),
                 aboutText(QT_TRANSLATE_NOOP("AboutTexts", "Voice-follow teleprompter that listens to you speak"))
                     .toHtmlEscaped());
    QStringList notices;
    // Escaped one by one before joining, so the <br> separators remain markup.
    for (const QString &notice : bundledDataNotices())
        notices << notice.toHtmlEscaped();
    html += notices.join(QStringLiteral("<br>"));
    const QString site = projectSiteAddress().toHtmlEscaped();
    return html + QStringLiteral("</p><p><a href=\"%1\">%1</a></p>").arg(site);
}
