#pragma once
// Code points that stand for a unified ideograph: the Kangxi radicals and the CJK radicals
// supplement (which CJK fonts draw with the ideograph's own glyph, so text taken from a PDF
// may carry them), and the CJK compatibility ideographs.

// The unified ideograph c stands for, or 0 when c is not one of those code points.
char32_t unifiedIdeographFor(char32_t c);
