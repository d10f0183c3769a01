/*
 * Saves a video to the photo library by a channel call and reports the result as a
 * GallerySaveOutcome. saveVideoToGalleryChecked queues a save behind the session's previous one,
 * then passes its lock to saveVideoToGalleryCall, which has to complete it before the next save
 * stops waiting. The lock follows the channel call, not the answer to the caller, so a caller can
 * be told of a timeout while the turn is still taken.
 */
#include "recording/GallerySave.h"

#include "core/ChannelCall.h"
#include "core/Timers.h"

#include <QFileInfo>
#include <QVariantMap>
#include <cxxabi.h>
#include <typeinfo>

namespace {
// Longer than the reply limit: a call still silent after 20 s is reported as save_gallery_timeout,
// yet it keeps its turn for up to 30 s.
constexpr int saveTurnLimitMs = 30000;
constexpr int saveReplyLimitMs = 20000;

// A reply that is neither none nor a map.
class ReplyTypeError : public std::runtime_error
{
public:
    ReplyTypeError() : std::runtime_error("reply is not a map") {}
};

QString typeNameOf(const std::exception &error)
{
    if (dynamic_cast<const ReplyTypeError *>(&error))
        return QStringLiteral("TypeError");
    // __cxa_demangle allocates the name with malloc, hence the free below; on failure the mangled
    // name is used.
    int status = 0;
    char *name = abi::__cxa_demangle(typeid(error).name(), nullptr, nullptr, &status);
    const QString text = QString::fromUtf8(status == 0 && name ? name : typeid(error).name());
    std::free(name);
    return text;
}

} // namespace

QFuture<GallerySaveOutcome> saveVideoToGalleryChecked(std::shared_ptr<CameraRecordingSession> session, QString path,
                                                      MediaStoreAccess access)
{
    // An empty path returns before the exchange below, so it takes no turn.
    const QString trimmed = path.trimmed();
    if (trimmed.isEmpty())
        co_return GallerySaveOutcome{false, QStringLiteral("empty_local_path"), std::nullopt};
    Completer<void> lock;
    // Swapped before the first co_await, so saves form a chain: with three started together, the
    // third waits for the second's lock, not the first's.
    std::optional<Completer<void>> previous = std::exchange(session->lastGallerySave, lock);
    if (previous) {
        // The wait only orders the saves. If it fails or runs out of time, this save goes ahead
        // anyway.
        try {
            const auto pending = withTimeout(previous->future(), saveTurnLimitMs, *access.timers);
            co_await pending;
        } catch (...) {
        }
    }
    try {
        const auto pending2 = saveVideoToGalleryCall(session, trimmed, lock, access);
        co_return co_await pending2;
    } catch (...) {
        lock.complete();
        throw;
    }
}

QFuture<GallerySaveOutcome> saveVideoToGalleryCall(std::shared_ptr<CameraRecordingSession> session, QString path,
                                                   Completer<void> lock, MediaStoreAccess access)
{
    Q_UNUSED(session);
    if (!QFileInfo(path).isFile()) {
        // No call will be made to end the turn, so it ends here; otherwise the next save would
        // wait out its whole limit.
        lock.complete();
        co_return GallerySaveOutcome{false, QStringLiteral("local_file_not_found"), std::nullopt};
    }
    const MethodChannel channel(QString::fromLatin1(mediaStoreChannelName), access.messenger);
    QFuture<QVariant> call =
        invokeChannelMethod(channel, QStringLiteral("saveVideoToGallery"), QVariantMap{{QStringLiteral("path"), path}});
    // The turn ends when the call completes, or after the turn limit, whichever comes first.
    std::shared_ptr<Timer> turnTimer(access.timers->singleShot(saveTurnLimitMs, [lock]() mutable { lock.complete(); }));
    // Holds the timer until the call finishes, then cancels it. This also runs when the reply
    // comes after the caller's timeout.
    whenFinished(call, [lock, turnTimer](QFuture<QVariant>) mutable {
        turnTimer->cancel();
        lock.complete();
    });
    try {
        const auto pending = withTimeout(call, saveReplyLimitMs, *access.timers);
        const QVariant reply = co_await pending;
        // Tested before the type, since a null reply has its own code and would otherwise count as
        // a type error.
        if (reply.isNull())
            co_return GallerySaveOutcome{false, QStringLiteral("native_result_null"), std::nullopt};
        if (reply.typeId() != QMetaType::QVariantMap)
            throw ReplyTypeError();
        const QVariantMap map = reply.toMap();
        const QVariant success = map.value(QStringLiteral("success"));
        // Only a real bool counts: toBool() alone would also accept the string "true" or the
        // number 1.
        const bool saved = success.typeId() == QMetaType::Bool && success.toBool();
        const QVariant error = map.value(QStringLiteral("error"));
        const QVariant assetId = map.value(QStringLiteral("assetId"));
        GallerySaveOutcome outcome{saved, std::nullopt, std::nullopt};
        if (error.typeId() == QMetaType::QString)
            outcome.error = error.toString();
        if (saved && assetId.typeId() == QMetaType::QString && !assetId.toString().isEmpty())
            outcome.assetId = assetId.toString();
        co_return outcome;
    } catch (const MissingChannelHandlerError &) {
        co_return GallerySaveOutcome{false, QStringLiteral("missing_plugin"), std::nullopt};
    } catch (const TimeoutError &) {
        co_return GallerySaveOutcome{false, QStringLiteral("save_gallery_timeout"), std::nullopt};
    } catch (const PlatformChannelError &error) {
        // Code "E1" with message " denied " gives "platform_exception:E1:denied"; a blank message
        // leaves "platform_exception:E1".
        QString code = QStringLiteral("platform_exception:") + error.code();
        const QString message = error.errorMessage().trimmed();
        if (!message.isEmpty())
            code += QLatin1Char(':') + message;
        co_return GallerySaveOutcome{false, code, std::nullopt};
    } catch (const std::exception &error) {
        co_return GallerySaveOutcome{false, QStringLiteral("channel_exception:") + typeNameOf(error), std::nullopt};
    }
}
