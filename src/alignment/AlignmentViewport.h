#pragma once
// The stretch of script text that the prompter shows, as the teleprompter reports it.
#include <QString>
#include <QtGlobal>
#include <optional>

enum class AlignmentViewportSource { rendered, estimated, external };

QString alignmentViewportSourceName(AlignmentViewportSource source);
// Unknown names read as `external`.
AlignmentViewportSource alignmentViewportSourceFromName(const QString &name);

struct AlignmentViewport {
    qint64 startCharIndex = 0;
    qint64 endCharIndex = 0; // exclusive
    qint64 viewportRevision = 0;
    std::optional<qint64> manualInteractionRevision;
    AlignmentViewportSource source = AlignmentViewportSource::external;
    bool isManualScroll = false;

    friend bool operator==(const AlignmentViewport &, const AlignmentViewport &) = default;
};

// Viewports are ordered by revision only; a lower revision than the newest seen is stale.
inline bool isStaleViewport(const AlignmentViewport &candidate, const AlignmentViewport &newest)
{
    return candidate.viewportRevision < newest.viewportRevision;
}
