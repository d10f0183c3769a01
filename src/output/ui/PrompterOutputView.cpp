#include "output/ui/PrompterOutputView.h"

#include "core/UiEngine.h"
#include "core/ui/CircularProgressIndicator.h"
#include "output/PrompterOutputStore.h"
#include "output/ui/OutputTexts.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

PrompterOutputView::PrompterOutputView(UiEngine &engine, std::shared_ptr<PrompterOutputStore> store,
                                       int controlsAutoHideDelayMs, QWidget *parent)
    : QWidget(parent), m_engine(engine), m_store(std::move(store))
{
    Q_UNUSED(controlsAutoHideDelayMs);
    setObjectName(QStringLiteral("macos-output-surface"));
    m_loading = new QWidget(this);
    m_loading->setObjectName(QStringLiteral("macos-output-loading"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_loading);
    auto *column = new QVBoxLayout(m_loading);
    column->setContentsMargins(24, 24, 24, 24);
    column->addStretch();
    auto *ring = new CircularProgressIndicator(m_loading);
    ring->setFixedSize(22, 22);
    column->addWidget(ring, 0, Qt::AlignHCenter);
    column->addSpacing(20);
    auto *label = new QLabel(outputText(this, QT_TRANSLATE_NOOP("PrompterOutput", "Connecting to prompter output…")), m_loading);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("color: rgba(255,255,255,179); font-size: 15px; background: transparent;"));
    column->addWidget(label);
    column->addStretch();
    connect(m_store.get(), &PrompterOutputStore::changed, this, [this] {
        m_loading->setVisible(!m_store->frameState());
        update();
    });
}

PrompterOutputView::~PrompterOutputView() = default;

void PrompterOutputView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
}
