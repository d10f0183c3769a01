#pragma once
// The calling screen of a widget, for the library's operations started from a screen.
#include "library/CallingScreen.h"

// Its messages go to the widget's own message area (captured now, so they still show after the
// widget has gone); a document import it starts shows its progress over the widget's window.
CallingScreen callingScreenOf(QWidget *widget, ProviderContainer &container);
