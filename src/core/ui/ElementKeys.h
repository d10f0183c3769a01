#pragma once
// Element keys: interactive elements that other code or automation must find carry a stable
// kebab-case key. A widget's key is its objectName; a keyed row of an item view exposes its
// key through this model role. A keyed widget whose state is not a standard control's value
// (a position, a range) offers it in this dynamic property; automation dumps read it.
#include <Qt>

inline constexpr int elementKeyRole = Qt::UserRole + 0x4b45;

// A delegate that paints keyed parts inside a row (a menu button) names them, with their places
// in the view's viewport, through this invokable method:
//   Q_INVOKABLE QVariantList elementParts(const QModelIndex &index, const QRect &rowRect) const;
// each item a map {"key": QString, "rect": QRect, "name": QString (its accessible name)}.
inline constexpr char elementPartsSignature[] = "elementParts(QModelIndex,QRect)";
inline constexpr char elementValueProperty[] = "elementValue";
