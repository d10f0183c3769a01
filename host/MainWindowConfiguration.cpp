/*
 * Digs the app language out of a preferences file. The settings are JSON stored as a string inside
 * JSON, so the text is parsed twice, and a failure at any stage gives no arguments.
 */
#include "host/MainWindowConfiguration.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

std::optional<QStringList> MainWindowConfiguration::outputEntrypointArguments(const QString &preferencesPath)
{
    QFile file(preferencesPath);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // A broken file parses to an empty object, whose missing value fails the string test below.
    const QJsonValue record = QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("app_settings"));
    if (!record.isString())
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument settings = QJsonDocument::fromJson(record.toString().toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !settings.isObject())
        return std::nullopt;
    const QJsonValue language = settings.object().value(QStringLiteral("language"));
    if (!language.isString() || language.toString().isEmpty())
        return std::nullopt;
    // A record holding {"language":"de"} gives the single argument "de".
    return QStringList{language.toString()};
}
