/*
 * Turns the callback-style method channel into futures for the import queue the host keeps. A
 * fetch goes out through invoke(), a coroutine awaits the reply, and parsePendingImports() turns
 * its JSON text into manifests; a clear takes the same path but drops the reply. In the other
 * direction, a channel handler runs the app's callback when the host announces an import.
 */
#include "library/documents/ServiceImportClient.h"

#include "core/AsyncSupport.h"
#include "library/documents/DocumentImportErrors.h"
#include "library/documents/ImportCleanup.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

// Carries an error reply through a future as an exception; the text is the reply's message, or its
// code when the message is empty.
class ChannelError : public std::runtime_error
{
public:
    explicit ChannelError(const MethodResult &result) : std::runtime_error(describe(result).toStdString()) {}

private:
    static QString describe(const MethodResult &result)
    {
        return result.errorMessage().isEmpty() ? result.errorCode() : result.errorMessage();
    }
};

QFuture<MethodResult> invoke(const MethodChannel &channel, const QString &method, const QVariant &arguments = {})
{
    // The callback keeps its own copy of the completer, since the reply can come after this
    // function has returned.
    Completer<MethodResult> completer;
    channel.invokeMethod(method, arguments,
                         [completer](const MethodResult &result) mutable { completer.complete(result); });
    return completer.future();
}

} // namespace

ServiceImportClient::ServiceImportClient(BinaryMessenger *messenger)
    : m_channel(QString::fromLatin1(serviceImportChannelName), messenger)
{
}

QList<ShareImportManifest> parsePendingImports(const QVariant &answer)
{
    if (answer.isNull() || !answer.isValid())
        return {};
    const QString text = answer.toString();
    if (trimImportedText(text).isEmpty())
        return {};
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        throw DocumentFormatError(error.errorString());
    // Valid JSON of another shape, such as {}, counts as an empty queue, not as an error.
    if (!document.isArray())
        return {};
    QList<ShareImportManifest> manifests;
    for (const QJsonValue &element : document.array()) {
        // Caught per element: if the second of three is malformed, the first and third are still
        // returned, in order.
        try {
            manifests.append(parseShareImportManifest(element));
        } catch (const DocumentFormatError &) {
            // Not a manifest: skipped.
        }
    }
    return manifests;
}

namespace {
// Takes the future by value, so the coroutine frame owns it across the co_await and needs nothing
// from the client.
QFuture<QList<ShareImportManifest>> pendingImportsOf(QFuture<MethodResult> call)
{
    const MethodResult result = co_await call;
    if (result.isError())
        throw ChannelError(result);
    // A reply that is neither error nor success becomes an invalid QVariant, which parses to an
    // empty list.
    co_return parsePendingImports(result.isSuccess() ? result.value() : QVariant());
}

QFuture<void> answeredOf(QFuture<MethodResult> call)
{
    co_await call; // the answer is not used
}
} // namespace

QFuture<QList<ShareImportManifest>> ServiceImportClient::fetchPendingImports() const
{
    const QString method = QStringLiteral("getPendingImports");
    const QVariant noArguments;
    return pendingImportsOf(invoke(m_channel, method, noArguments));
}

QFuture<void> ServiceImportClient::clearPendingImport(const QString &id) const
{
    if (id.isEmpty())
        return readyFuture();
    const QString method = QStringLiteral("clearPendingImport");
    const QVariantMap arguments{{QStringLiteral("id"), id}};
    return answeredOf(invoke(m_channel, method, arguments));
}

void ServiceImportClient::setServiceImportAvailableHandler(std::function<QFuture<void>()> onAvailable) const
{
    m_channel.setMethodCallHandler([onAvailable](const MethodCall &call, MethodResultCallback respond) {
        if (call.method != QLatin1String("serviceImportAvailable")) {
            respond(MethodResult::success());
            return;
        }
        // The host's reply waits for the callback's future, so respond is copied into the
        // continuation.
        whenFinished(onAvailable(), [respond](QFuture<void>) { respond(MethodResult::success()); });
    });
}

void ServiceImportClient::removeHandler() const
{
    m_channel.setMethodCallHandler({});
}
