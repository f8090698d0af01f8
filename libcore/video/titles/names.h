#pragma once

#include "libcore/video/titles/records.h"

#include <QFont>
#include <QString>

#include <optional>

// The words a title package uses for its enumerations. A value outside a vocabulary has no name (an empty
// string), and a word outside it no value.
namespace core::video::lower_third {

QString animationTypeName(AnimationType type);
std::optional<AnimationType> animationTypeFromName(QString const& name);

QString textScrollingName(TextScrolling scrolling);
std::optional<TextScrolling> textScrollingFromName(QString const& name);

QString textAlignName(TextAlign align);
std::optional<TextAlign> textAlignFromName(QString const& name);

// "normal", "italic", "oblique".
QString fontStyleName(QFont::Style style);
std::optional<QFont::Style> fontStyleFromName(QString const& name);

// "thin" 0, "extra-light" 12, "light" 25, "normal" 50, "medium" 57, "demi-bold" 63, "bold" 75, "extra-bold" 81,
// "black" 87 (Qt's weight numbers); other numbers have no name.
QString fontWeightName(int weight);
std::optional<int> fontWeightFromName(QString const& name);

} // namespace core::video::lower_third
