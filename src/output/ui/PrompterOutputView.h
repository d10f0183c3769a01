#pragma once
// The output window's reading view: the accepted frame's script laid out and highlighted, kept
// on the reading anchor by its own scroll follow, mirrored when the glass needs it, with the
// window controls over it. It reads the store and sends everything through it.
#include <QWidget>
#include <memory>

class PrompterOutputStore;
class UiEngine;

class PrompterOutputView : public QWidget
{
    Q_OBJECT
public:
    PrompterOutputView(UiEngine &engine, std::shared_ptr<PrompterOutputStore> store, int controlsAutoHideDelayMs = 3000,
                       QWidget *parent = nullptr);
    ~PrompterOutputView() override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    UiEngine &m_engine;
    std::shared_ptr<PrompterOutputStore> m_store;
    QWidget *m_loading = nullptr;
};
