#pragma once
// What every screen shows, side by side in QGuiApplication::screens() order with a grey gap
// between them (for checks of windows on several displays; needs a platform that can read the
// screens back, such as xcb).
#include <QImage>

QImage grabAllScreens();
