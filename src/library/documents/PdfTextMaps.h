#pragma once
// The text maps (ToUnicode) of a PDF written by Qt's PDF writer, rewritten.
//
// For each glyph the writer records the lowest code point the font draws with that glyph. CJK
// fonts draw a Kangxi radical with its ideograph's glyph (⽰ and 示), and Latin fonts give their
// ligature glyphs code points of their own (ﬁ), so a reader's text extraction gave back the
// radical or the ligature instead of what was written.
#include <QByteArray>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>

// What a glyph that one font's map gives the code point `code` stands for instead, or nothing to
// keep it. mapped: every code point that font's map gives its glyphs.
using PdfTextMapRepair = std::function<std::optional<QString>(char32_t code, const QSet<char32_t> &mapped)>;

// The PDF with every text map entry that repair replaces rewritten; lengths and cross-reference
// offsets follow. A PDF whose maps are not in the writer's form comes back unchanged.
QByteArray repairPdfTextMaps(const QByteArray &pdf, const PdfTextMapRepair &repair);
