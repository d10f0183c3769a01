#pragma once
// The stretch of the prepared script text that the script view shows.
#include <QString>
#include <QtGlobal>
#include <optional>

enum class ViewportCharRangeSource { rendered, estimated };
QString viewportCharRangeSourceName(ViewportCharRangeSource source);

struct ViewportCharRange {
    qint64 startCharIndex = 0;
    qint64 endCharIndex = 0; // inclusive for visibility tests
    ViewportCharRangeSource source = ViewportCharRangeSource::rendered;
    qint64 revision = 0; // 0 as measured; the controller's viewport revision once stored
    std::optional<double> scrollOffset;

    friend bool operator==(const ViewportCharRange &, const ViewportCharRange &) = default;
};
