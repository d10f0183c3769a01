#pragma once
// Bytes of a plain-text document as text.
#include <QByteArray>
#include <QString>

// UTF-8 with each malformed sequence turned into one U+FFFD.
QString decodeUtf8Lenient(const QByteArray &bytes);

// UTF-16 or UTF-32 with a byte-order mark, and UTF-16 without one whose zero bytes give it
// away (Latin-script text), decoded as such. Valid UTF-8 as it is. Other bytes may be in a legacy encoding of the UI languages: GB18030,
// Big5 or Shift_JIS. ICU's charset detector rates them; the best rated (in that order among
// equals) is taken when it decodes without an invalid, unmapped or private-use sequence, the detector had
// enough double-byte characters to judge, and it rates it above UTF-8. Otherwise the bytes are
// decoded leniently as UTF-8.
QString decodeImportedText(const QByteArray &bytes);
