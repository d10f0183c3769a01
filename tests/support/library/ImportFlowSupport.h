/*
 * Wires the import code to fakes at its edges while scripts are stored in a real database in a
 * temporary folder. ImportFlowHarness puts the fakes into a provider container, and flow() and
 * screen() hand out objects that point back into the harness. The app's messenger and the fake
 * host share one hub, so channel calls travel between them in both directions. A test usually
 * calls loadScripts first, starts an import, then answers the recorded editor opening with save or
 * leave. Snack messages, analytics events and cleared imports are kept for its assertions.
 */
#pragma once
// A script library over a real database, a fake script editor and a fake services host, for the
// tests of imported text and the services import queue.
#include "support/FakeClock.h"
#include "support/FakeTimerScheduler.h"
#include "support/analytics/AnalyticsTestSupport.h"
#include "support/library/TestDatabaseOptions.h"

#include "app/review/StoreReviewClient.h"
#include "core/AsyncSupport.h"
#include "core/BinaryMessenger.h"
#include "core/Clock.h"
#include "core/EngineMessengerProvider.h"
#include "core/MethodChannel.h"
#include "core/PreferencesStore.h"
#include "core/SharedPreferencesProvider.h"
#include "core/Timers.h"
#include "core/analytics/AnalyticsService.h"
#include "library/DatabaseService.h"
#include "library/ScriptActions.h"
#include "library/ScriptProviders.h"
#include "library/SyncRequester.h"
#include "library/documents/DocumentPicker.h"
#include "library/documents/ImportedTextFlow.h"
#include "library/documents/ServiceImportClient.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

// Reports reviews as unavailable and ignores requests, so a review prompt never interferes with an
// import test.
class NoStoreReview final : public StoreReviewClient
{
public:
    bool isAvailable() override { return false; }
    void requestReview() override {}
};

// The editor page: records every opening and answers when the test says so.
struct FakeScriptEditor {
    struct Opening {
        QString route;
        QString title;
        QString content;
        QString description;
        // Stays open until save or leave completes it, which lets a test check the state while the
        // editor is still showing.
        Completer<std::optional<OraScript>> answer;
    };

    // The returned function keeps a pointer to this fake, so the fake must outlive every flow that
    // uses it.
    ScriptEditorOpener opener()
    {
        return [this](const CallingScreen &, const QString &route, const QString &title, const QString &content,
                      const QString &description) {
            openings.append({route, title, content, description, {}});
            return openings.last().answer.future();
        };
    }
    // Saves as a new script with the given changes, like the editor's Save.
    void save(const QString &title, const QString &content, const QString &description = QString())
    {
        OraScript script;
        script.title = title;
        script.content = content;
        script.description = description;
        openings.last().answer.complete(std::optional<OraScript>(script));
    }
    // An empty optional tells the caller that the editor was left without saving.
    void leave() { openings.last().answer.complete(std::optional<OraScript>()); }

    QList<Opening> openings;
};

// The services host's queue on its side of the channel.
struct FakeServiceHost {
    explicit FakeServiceHost(MessageHub &hub) : endpoint(QStringLiteral("host"), hub)
    {
        channel.setMethodCallHandler([this](const MethodCall &call, MethodResultCallback respond) {
            if (call.method == QLatin1String("getPendingImports")) {
                ++fetches;
                // A raw reply replaces the queue's JSON entirely, so a test can send text that is
                // malformed or has an unexpected shape; the fetch is counted all the same.
                if (rawReply)
                    return respond(MethodResult::success(*rawReply));
                QJsonArray array;
                // Fetching removes nothing: a manifest is delivered again on each fetch until it
                // is cleared by id.
                for (const QJsonObject &manifest : queue)
                    array.append(manifest);
                return respond(MethodResult::success(QString::fromUtf8(QJsonDocument(array).toJson())));
            }
            if (call.method == QLatin1String("clearPendingImport")) {
                const QString id = call.arguments.toMap().value(QStringLiteral("id")).toString();
                // An id that is not in the queue is recorded too and also answered with success; a
                // known id removes every manifest that carries it.
                cleared.append(id);
                queue.removeIf([&](const QJsonObject &manifest) { return manifest.value("id").toString() == id; });
                return respond(MethodResult::success());
            }
            respond(MethodResult::notImplemented());
        });
    }

    // Queues a manifest with one text item holding text (written to a file in folder).
    void enqueueText(const QString &id, const QByteArray &text, const QString &folder,
                     const QString &fileName = QStringLiteral("selected-text.txt"))
    {
        // Names the file after the id and keeps the ending: id "a1" with "selected-text.txt" gives
        // a1.txt. A second text with the same id and ending overwrites the first. The file is
        // closed when this method returns, so announce it only afterwards.
        const QString path = folder + QStringLiteral("/") + id + fileName.mid(fileName.lastIndexOf(QLatin1Char('.')));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(text);
        queue.append(QJsonObject{
            {"id", id},
            {"createdAt", "2026-03-05T09:05:00Z"},
            {"items", QJsonArray{QJsonObject{
                          {"kind", "text"}, {"path", path}, {"fileName", fileName}, {"mimeType", "text/plain"}}}}});
    }
    // Tells the app that something arrived; its answer comes once the app has handled it.
    void announce()
    {
        // The counter rises for any result, an error included, so it shows that the app answered
        // and not that the import worked.
        channel.invokeMethod(QStringLiteral("serviceImportAvailable"), QVariant(),
                             [this](const MethodResult &) { ++announcementsAnswered; });
    }

    BinaryMessenger endpoint;
    MethodChannel channel{QString::fromLatin1(serviceImportChannelName), &endpoint};
    QList<QJsonObject> queue;
    std::optional<QString> rawReply;
    QStringList cleared;
    int fetches = 0;
    int announcementsAnswered = 0;
};

// The file picker: answers the paths the test set, or a cancel.
struct FakeDocumentPicker : DocumentPicker {
    QFuture<std::optional<QStringList>> pickFile(const QStringList &allowedExtensions) override
    {
        // Holds the extensions of the latest request only. With answer left unset, the future is
        // already finished with an empty optional, which stands for a cancel.
        offered = allowedExtensions;
        return readyFuture(answer);
    }
    std::optional<QStringList> answer;
    QStringList offered;
};

struct ImportFlowHarness {
    // Members are built in the order of their declaration, not of this list. The container
    // receives the address of engine before engine exists, so nothing may be read through it until
    // the constructor's body runs.
    ImportFlowHarness()
        : clock(QDateTime(QDate(2026, 6, 1), QTime(8, 0))), timers(&clock),
          prefs(std::make_shared<PreferencesStore>(dir.filePath(QStringLiteral("prefs.json")))),
          service(serviceOptions()), analyticsClient(std::make_shared<RecordingAnalyticsClient>()),
          container({
              sharedPreferencesProvider.overrideWithValue(prefs),
              databaseServiceProvider.overrideWithValue(&service),
              syncControllerProvider.overrideWithValue(std::make_shared<IdleSyncController>()),
              analyticsClientProvider.overrideWithValue(std::shared_ptr<AnalyticsClient>(analyticsClient)),
              storeReviewClientProvider.overrideWithValue(std::make_shared<NoStoreReview>()),
              engineMessengerProvider.overrideWithValue(&engine),
              documentPickerProvider.overrideWithValue(std::shared_ptr<DocumentPicker>(picker)),
              scriptActionsProvider.overrideWith([this](ProviderRef &ref) {
                  // Scripts get their times from the fake clock, which starts at 08:00 local time
                  // on 1 June 2026, so a test controls the timestamps.
                  return std::make_shared<ScriptActions>(ref.container(), timers, [this] { return clock.now(); });
              }),
          }),
          engine(QStringLiteral("main"), hub), host(hub)
    {
        container.read(analyticsServiceProvider)->setupAnalytics();
    }

    // Runs while the members are still being initialized, so dir, clock and timers must stay
    // declared before service.
    DatabaseService::Options serviceOptions() { return testDatabaseOptions(dir, &timers, &clock); }

    // Opens the database and waits for the live list's first value.
    void loadScripts()
    {
        service.openDatabase(prefs);
        // The subscription is kept in a member because it would end with a local variable, and the
        // list would lose its listener after this method.
        listening = container.listen(scriptsProvider, [](const ScriptListState &, const ScriptListState &) {});
        // A failed ASSERT leaves only this method; the calling test continues unless it checks for
        // a fatal failure itself.
        ASSERT_TRUE(waitUntil([&] { return container.read(scriptsProvider).hasValue(); }));
    }

    // Call it after loadScripts, which opens the database. Titles come in the order of the live
    // list.
    QStringList storedTitles()
    {
        QStringList titles;
        waitUntil([&] { return container.read(scriptsProvider).hasValue(); });
        // The list is read into a value first: a loop over the read's temporary would outlive it.
        const auto scripts = container.read(scriptsProvider);
        for (const auto &script : *scripts.valueOrNull())
            titles.append(script.title);
        return titles;
    }

    // Each call builds a new flow whose pointers lead into this harness, so the flow must not
    // outlive it. The busy flag is read at each query, so a test can change it after the flow was
    // made.
    ImportedTextFlow flow()
    {
        ImportedTextFlow flow;
        flow.container = &container;
        flow.openEditor = editor.opener();
        flow.isSessionBusy = [this] { return busy; };
        flow.timers = &timers;
        flow.clock = &clock;
        return flow;
    }

    // Messages shown on this screen are collected in messages, in order, instead of being
    // displayed.
    CallingScreen screen()
    {
        return {&page, &container, [this](const SnackMessage &message) { messages.append(message); }};
    }

    QStringList messageTexts() const
    {
        QStringList texts;
        for (const SnackMessage &message : messages)
            texts.append(message.text);
        return texts;
    }

    int capturedCount(const QString &event) const { return int(analyticsClient->captured().count(event)); }

    // Declared first and so destroyed last: the preferences file and the database live in this
    // folder. Likewise clock comes before timers, picker before container, and hub before engine
    // and host, as each is used to build the later ones.
    QTemporaryDir dir;
    std::shared_ptr<FakeDocumentPicker> picker = std::make_shared<FakeDocumentPicker>();
    FakeClock clock;
    FakeTimerScheduler timers;
    std::shared_ptr<PreferencesStore> prefs;
    DatabaseService service;
    std::shared_ptr<RecordingAnalyticsClient> analyticsClient;
    ProviderContainer container;
    ProviderSubscription listening;
    MessageHub hub;
    BinaryMessenger engine;
    FakeServiceHost host;
    FakeScriptEditor editor;
    QWidget page;
    QList<SnackMessage> messages;
    bool busy = false;
};
