#pragma once
// The text of a Word (DOCX) document: one line per paragraph, list items as "- " lines.
#include "library/documents/ImportCleanup.h"

#include <QByteArray>
#include <QString>

// The largest "word/document.xml" we inflate.
inline constexpr qint64 maxDocxBodyBytes = 64ll * 1024 * 1024;

// Fails with DocumentFormatError ("DOCX body not found", "DOCX body is too large") or the
// zip reader's, UTF-8 decoder's or XML parser's own text. Runs on any thread.
QString extractDocxText(const QByteArray &bytes, const ImportCleanupOptions &options);
