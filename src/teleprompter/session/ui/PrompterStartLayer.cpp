#include "teleprompter/session/ui/PrompterStartLayer.h"

#include "core/FrameScheduler.h"
#include "teleprompter/session/ui/CountdownOverlayView.h"
#include "teleprompter/session/ui/PrompterStartControls.h"

#include <algorithm>

PrompterStartLayer::PrompterStartLayer(QWidget *body, std::shared_ptr<FrameScheduler> frames, Action onCancel,
                                       Action onStart)
    : m_body(body), m_frames(std::move(frames)), m_onCancel(std::move(onCancel)), m_onStart(std::move(onStart))
{
}

bool PrompterStartLayer::show(const PrompterStartLayerContent &content)
{
    const PrompterStartLayerKind kind = content.kind;
    if (kind == PrompterStartLayerKind::countdown && m_shown.kind == kind && m_countdown) {
        m_countdown->setRemainingSeconds(content.remainingSeconds);
        return false;
    }
    if (kind == m_shown.kind && kind != PrompterStartLayerKind::errorCard)
        return false;
    if (kind == PrompterStartLayerKind::errorCard && m_shown.kind == kind && content.errorText == m_shown.errorText &&
        content.modelFolder == m_shown.modelFolder)
        return false;
    if (m_widget)
        m_widget->deleteLater();
    if (m_widget)
        m_widget->hide();
    m_widget = nullptr;
    m_countdown = nullptr;
    m_shown = content;
    switch (kind) {
    case PrompterStartLayerKind::none:
        break;
    case PrompterStartLayerKind::countdown:
        m_countdown = new CountdownOverlayView(*m_frames, content.remainingSeconds, m_onCancel, m_body);
        m_widget = m_countdown;
        break;
    case PrompterStartLayerKind::preparing:
        m_widget = new StartProgressView(StartProgressKind::preparing, m_onCancel, m_body);
        break;
    case PrompterStartLayerKind::starting:
        m_widget = new StartProgressView(StartProgressKind::starting, {}, m_body);
        break;
    case PrompterStartLayerKind::errorCard:
        m_widget = new PrompterErrorCard(content.errorText, m_onStart, content.modelFolder, m_body);
        break;
    case PrompterStartLayerKind::startControl:
        m_widget = new StartModeControl(m_onStart, {}, m_body);
        break;
    }
    if (m_widget)
        m_widget->show();
    return true;
}

void PrompterStartLayer::place(const QRect &area)
{
    if (!m_widget)
        return;
    switch (m_shown.kind) {
    case PrompterStartLayerKind::countdown:
    case PrompterStartLayerKind::preparing:
    case PrompterStartLayerKind::starting:
        m_widget->setGeometry(area);
        break;
    case PrompterStartLayerKind::errorCard: {
        const int width = std::min(PrompterErrorCard::maxWidth, area.width() - 32);
        m_widget->setFixedWidth(width);
        m_widget->adjustSize();
        m_widget->move((area.width() - width) / 2, (area.height() - m_widget->height()) / 2);
        break;
    }
    default: {
        const QSize size = m_widget->sizeHint();
        m_widget->setGeometry((area.width() - size.width()) / 2, (area.height() - size.height()) / 2, size.width(),
                              size.height());
        break;
    }
    }
}

void PrompterStartLayer::raise()
{
    if (m_widget)
        m_widget->raise();
}
