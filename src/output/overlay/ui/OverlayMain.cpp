/*
 * Puts together a standalone overlay window: the root fills in the parts of the environment its
 * caller left out, then hands them to the app widget, which covers it without margins.
 */
#include "output/overlay/ui/OverlayMain.h"

#include "core/Clock.h"

#include <QVBoxLayout>

OverlayPrompterRoot::OverlayPrompterRoot(OverlayEnvironment environment, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("overlay-prompter-root"));
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    // A ticker is made only for the scheduler created here; one that is handed in gets none from
    // this class.
    if (!environment.frames) {
        environment.frames = std::make_shared<FrameScheduler>();
        m_ticker = std::make_unique<QtFrameTicker>(*environment.frames);
    }
    if (!environment.clock)
        environment.clock = std::make_shared<SystemClock>();
    if (!environment.timers)
        environment.timers = std::make_shared<QtTimerScheduler>();
    m_container = std::make_unique<ProviderContainer>();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_app = new OverlayPrompterApp(*m_container, std::move(environment), this);
    layout->addWidget(m_app);
}

OverlayPrompterRoot::~OverlayPrompterRoot()
{
    // The app keeps a reference to the container, and members are destroyed before Qt deletes
    // child widgets, so the app has to go first.
    delete m_app;
    m_app = nullptr;
}

std::unique_ptr<OverlayPrompterRoot> overlayMain(std::shared_ptr<OverlayWindowPlugin> plugin,
                                                 std::shared_ptr<OverlayPortRegistry> ports)
{
    // The plug-ins of the first start serve every later one.
    static std::shared_ptr<OverlayWindowPlugin> registeredPlugin;
    static std::shared_ptr<OverlayPortRegistry> registeredPorts;
    // Once a plug-in is stored, later calls drop their arguments; a null first plug-in leaves the
    // slot open.
    if (!registeredPlugin) {
        registeredPlugin = std::move(plugin);
        registeredPorts = std::move(ports);
    }
    OverlayEnvironment environment;
    environment.plugin = registeredPlugin;
    environment.ports = registeredPorts;
    auto root = std::make_unique<OverlayPrompterRoot>(std::move(environment));
    root->resize(360, 220);
    root->show();
    return root;
}
