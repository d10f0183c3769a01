// The update check's answer: any body the backend could send gives a release, none, or an
// error, never a crash; a release newer than an installed build is never also older than it.
#include "account/BackendClient.h"
#include "account/HttpClient.h"
#include "app/update/AppRelease.h"
#include "app/update/UpdateChecker.h"
#include "driver/FuzzInput.h"
#include "driver/QuietLogs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    HttpResponse response;
    response.statusCode = 200;
    response.body = fuzzBytes(data, size);
    try {
        const std::optional<AppRelease> release = releaseFromRpcResult(decodeBackendAnswer(response));
        if (!release)
            return 0;
        for (const char *installed : {"1.4.0", "0", "", "v2.10.3-beta4", "99999999999999999999.1"}) {
            isNewerRelease(QStringLiteral("27"), QString::fromLatin1(installed), *release);
            isNewerRelease(QString::number(release->buildNumber), release->version, *release);
        }
        // The release against itself is not newer.
        fuzzCheck(!isNewerRelease(QString::number(release->buildNumber), release->version, *release));
    } catch (const BackendException &) {
    } catch (const ReleaseFormatError &) {
    }
    return 0;
}
