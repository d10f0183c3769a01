#pragma once
#include <QList>
#include <QString>

// The offset just after every LF, then the text's length unless already last;
// empty for an empty text.
QList<int> paragraphBreaksFromText(const QString &text);
