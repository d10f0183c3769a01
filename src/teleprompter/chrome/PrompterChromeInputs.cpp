/*
 * Bounds the font stepper: at 16 only increasing is possible, at 72 only decreasing.
 */
#include "teleprompter/chrome/PrompterChromeInputs.h"

#include <cmath>

bool canDecreasePrompterFont(double fontSize)
{
    return !std::isnan(fontSize) && fontSize > 16;
}

bool canIncreasePrompterFont(double fontSize)
{
    return !std::isnan(fontSize) && fontSize < 72;
}
