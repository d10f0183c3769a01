/*
 * Maps viewport sources to names and back, with "external" as the fallback in both directions.
 */
#include "alignment/AlignmentViewport.h"

QString alignmentViewportSourceName(AlignmentViewportSource source)
{
    // Without a default label, a compiler that checks enum switches can report a source added
    // without a name.
    switch (source) {
    case AlignmentViewportSource::rendered:
        return QStringLiteral("rendered");
    case AlignmentViewportSource::estimated:
        return QStringLiteral("estimated");
    case AlignmentViewportSource::external:
        break;
    }
    return QStringLiteral("external");
}

AlignmentViewportSource alignmentViewportSourceFromName(const QString &name)
{
    if (name == QLatin1String("rendered"))
        return AlignmentViewportSource::rendered;
    if (name == QLatin1String("estimated"))
        return AlignmentViewportSource::estimated;
    return AlignmentViewportSource::external;
}
