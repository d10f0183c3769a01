#pragma once
// The text of a Word (DOCX) document: one line per paragraph, list items as "- " lines.
#include "library/documents/ImportCleanup.h"

#include <QByteArray>
#include <QString>

// The largest "word/document.xml" we inflate.
inline constexpr qint64 maxDocxBodyBytes = 64ll * 1024 * 1024;
// The deepest element nesting read; Word's own documents stay far below.
inline constexpr int maxDocxNestingDepth = 1000;
// The most attributes (namespace declarations included) one element may carry. Word writes a few
// dozen at most, on the root; the XML reader compares an element's attributes in pairs.
inline constexpr int maxDocxElementAttributes = 256;

// Text belongs to the innermost paragraph around it: a paragraph inside another (a text box)
// is a paragraph of its own, and its text does not count for the outer one. Of the alternatives
// Word writes for one object (mc:AlternateContent: a text box as a drawing and again as a
// VML shape), the first one that holds text is read. A body that
// declares a document type is refused, so no entity of its own can expand it: the text is then
// never longer than the body.
// Fails with DocumentFormatError ("DOCX body not found", "DOCX body is too large", "DOCX body must
// not declare a document type", "DOCX body is nested too deeply", "DOCX body has an element with too
// many attributes") or the zip reader's, UTF-8
// decoder's or XML parser's own text. Runs on any thread.
QString extractDocxText(const QByteArray &bytes, const ImportCleanupOptions &options);
