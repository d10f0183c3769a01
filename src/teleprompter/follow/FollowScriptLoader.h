#pragma once
// Loads the script being prompted into an alignment actor and keeps the actor running:
// starts a new session, prepares and loads a script (waiting for the pronunciation
// dictionaries), installs the loaded client with a fresh follow state, and restarts a
// failed actor once per load at the committed focus. The first script of a session shows as
// soon as its text is prepared; its compile and its actor's start follow while it shows.
#include "alignment/actor/AlignmentActorClient.h"
#include "core/Providers.h"
#include "teleprompter/follow/FollowProviders.h"

#include <QFuture>
#include <functional>
#include <memory>

class CmuDictProvider;
class FocusPublisher;
class FollowRuntimeReset;
class FollowSession;
class FollowViewport;
class JapaneseDictProvider;

// What the one who asks for a load hears and is asked while it runs; either may be empty.
struct ScriptLoadWatch {
    // The first script of a session is prepared and published: the prompter can show it.
    std::function<void()> onScriptShown;
    // False once nobody waits for the load any more (its prompter is closing or gone): the load
    // then ends before its actor starts, and installs nothing.
    std::function<bool()> stillWanted;
};

class FollowScriptLoader : public std::enable_shared_from_this<FollowScriptLoader>
{
public:
    static constexpr char developerLogName[] = "Oratelle.Alignment";

    FollowScriptLoader(ProviderContainer &container, AlignmentActorClientEnvironment actorEnvironment,
                       std::shared_ptr<CmuDictProvider> englishDictionary,
                       std::shared_ptr<JapaneseDictProvider> japaneseDictionary,
                       ScriptLanguagePackChooser chooseLanguagePack, std::shared_ptr<FollowSession> session,
                       std::shared_ptr<FocusPublisher> focus, std::shared_ptr<FollowViewport> viewport,
                       std::shared_ptr<FollowRuntimeReset> runtime);
    FollowScriptLoader(const FollowScriptLoader &) = delete;
    FollowScriptLoader &operator=(const FollowScriptLoader &) = delete;

    // Fails with UnsupportedReadingsError, SessionChangedError or the actor's start error.
    QFuture<void> loadScriptForAlignment(QString rawText, ScriptLoadWatch watch = {});
    int resetAlignmentSession();
    void onAlignmentActorUnavailable(const AlignmentActorClient *client, const AlignmentActorUnavailable &failure);
    // Once the prompter closed: the actor, its compiled script and the prepared script go, and a
    // load or a recovery still running drops what it makes. The session's identity stays.
    void releaseLoadedScript();

private:
    QFuture<void> recoverAlignmentActor(std::shared_ptr<AlignmentActorClient> failed);
    std::shared_ptr<AlignmentActorClient> createClient(const ScriptContent &content,
                                                       std::shared_ptr<const AlignmentLanguagePack> pack);
    void setHealth(AlignmentActorHealth health);

    ProviderContainer *m_container;
    AlignmentActorClientEnvironment m_actorEnvironment;
    std::shared_ptr<CmuDictProvider> m_englishDictionary;
    std::shared_ptr<JapaneseDictProvider> m_japaneseDictionary;
    ScriptLanguagePackChooser m_chooseLanguagePack;
    std::shared_ptr<FollowSession> m_session;
    std::shared_ptr<FocusPublisher> m_focus;
    std::shared_ptr<FollowViewport> m_viewport;
    std::shared_ptr<FollowRuntimeReset> m_runtime;
};
