#pragma once
// What the fuzz targets make of their input bytes, and their one way to report a broken rule.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <cstdlib>

// Little-endian pairs of bytes as UTF-16 code units (lone surrogates included).
inline QString fuzzUtf16(const uint8_t *data, size_t size)
{
    QString text;
    text.reserve(qsizetype(size / 2));
    for (size_t i = 0; i + 1 < size; i += 2)
        text.append(QChar(char16_t(data[i] | (data[i + 1] << 8))));
    return text;
}

inline QByteArray fuzzBytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

// A broken rule ends the run as a crash, which the fuzzer reports with its input.
inline void fuzzCheck(bool condition)
{
    if (!condition)
        std::abort();
}
