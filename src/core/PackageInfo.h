#pragma once
// What the installed package says about itself: its version and build number. Both come
// from the build configuration (the project version and ORATELLE_BUILD_NUMBER).
#include "core/Providers.h"

#include <QString>

struct PackageInfo {
    QString version;     // "1.4.0"
    QString buildNumber; // "27"

    bool isKnown() const { return !version.isEmpty(); }
    bool operator==(const PackageInfo &) const = default;
};

// This build's package information.
PackageInfo buildPackageInfo();

// Read once and kept for the life of the container; tests put their own in its place.
extern const Provider<PackageInfo> packageInfoProvider;
