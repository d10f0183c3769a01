#pragma once
// Up and Down scroll the script by 120 px, gliding over 120 ms with an ease-out curve, unless
// a text field takes the arrows. Placed inside the shortcut scope, it sees the keys first.
#include "core/ui/DesktopShortcutScope.h"

#include <memory>

class ScrollController;

class ArrowKeyScrollScope : public KeyRoutingScope
{
    Q_OBJECT
public:
    static constexpr double defaultStep = 120;
    static constexpr qint64 scrollMicros = 120'000;

    ArrowKeyScrollScope(std::shared_ptr<ScrollController> controller, double step = defaultStep,
                        QWidget *parent = nullptr);
    bool handleScopedKey(QKeyEvent *event, QWidget *focus) override;

private:
    std::shared_ptr<ScrollController> m_controller;
    double m_step;
};
