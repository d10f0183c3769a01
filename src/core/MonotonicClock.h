#pragma once
#include <QtGlobal>

// Microseconds on the app-wide monotonic clock (steady, process-wide origin).
qint64 monotonicMicros();
