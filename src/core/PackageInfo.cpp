/*
 * Builds the version and build number from UTF-8 build constants and offers them through a
 * provider that depends on no other.
 */
#include "core/PackageInfo.h"

#include "core/BuildConfig.h"

PackageInfo buildPackageInfo()
{
    return {QString::fromUtf8(buildconfig::appVersion), QString::fromUtf8(buildconfig::buildNumber)};
}

const Provider<PackageInfo> packageInfoProvider([](ProviderRef &) { return buildPackageInfo(); },
                                                "packageInfoProvider");
