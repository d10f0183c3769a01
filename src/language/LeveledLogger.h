#pragma once
// A component's own logger with four levels over the app log; release builds
// write nothing (the app log decides).
#include <QString>

class LeveledLogger
{
public:
    explicit LeveledLogger(QString tag) : m_tag(std::move(tag)) {}
    void debug(const QString &message) const;
    void info(const QString &message) const;
    void warning(const QString &message) const;
    void error(const QString &message, const QString &error = QString()) const;

private:
    QString m_tag;
};
