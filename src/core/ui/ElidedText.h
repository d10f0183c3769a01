#pragma once
// Text cut to a number of lines, for labels that must not grow past them.
#include <QFont>
#include <QString>

// text laid out at width in at most maxLines lines (joined by line feeds), the last one cut with
// an ellipsis; the text itself when width is not known yet.
QString elideToLines(const QString &text, const QFont &font, int width, int maxLines);
