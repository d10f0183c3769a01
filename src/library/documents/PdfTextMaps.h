#pragma once
// The text maps (ToUnicode) of a PDF written by Qt's PDF writer, rewritten.
//
// For each glyph the writer records the lowest code point of the Basic Multilingual Plane the
// font draws with that glyph. CJK fonts draw a Kangxi radical with its ideograph's glyph (⽰ and
// 示), Latin fonts give their ligature glyphs code points of their own (ﬁ), and glyphs of
// characters beyond that plane (emoji, rarer ideographs) get no entry, so a reader's text
// extraction gave back radicals, ligatures or nothing instead of what was written.
#include <QByteArray>
#include <QMap>
#include <QString>
#include <functional>

// One font's map as the writer wrote it (character code -> code point; each code is a glyph of
// the font's subset, 1 for the first one drawn) to the map to write (code -> text).
using PdfTextMapRewrite = std::function<QMap<uint, QString>(const QMap<uint, char32_t> &written)>;

// The PDF with each text map that rewrite changes replaced (the writer's ranges become single
// entries); stream lengths and cross-reference offsets follow. A PDF whose maps are not in the
// writer's form comes back unchanged.
QByteArray rewritePdfTextMaps(const QByteArray &pdf, const PdfTextMapRewrite &rewrite);
