#pragma once
// Messages of the account screens: a bar at the bottom of the page for a while,
// with an optional action. The bar carries the object name "snack-bar".
#include <QString>
#include <QWidget>
#include <functional>

void showAccountMessage(QWidget *page, const QString &text, int durationMs = 4000,
                        const QString &actionLabel = QString(), std::function<void()> action = {});
// The text of the bar shown on page now; empty when none is.
QString currentAccountMessage(const QWidget *page);
