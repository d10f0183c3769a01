#pragma once
#include <QString>

// A document turned into script text: its title (may be empty) and its cleaned text (never empty).
struct ImportedDocument {
    QString title;
    QString text;

    bool operator==(const ImportedDocument &) const = default;
};
