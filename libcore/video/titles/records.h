#pragma once

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QString>

#include <vector>

namespace core::video::lower_third {

// Fractions of the frame (or of the drawn title, for a text block), y pointing down; y is the BOTTOM edge, so the
// rectangle on screen is (x, y - height, width, height).
struct RectPosition
{
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;

    bool operator==(RectPosition const& other) const
    {
        return x == other.x && y == other.y && width == other.width && height == other.height;
    }
    bool operator!=(RectPosition const& other) const { return !(*this == other); }
};

// Stored as ints in the settings store, which may hold any value: code must not assume the named range.
enum class TextAlign : int { Left = 0, Center = 1, Right = 2 };

// Right-to-left text swaps left and right alignment; centred stays.
inline TextAlign mirrored(TextAlign align)
{
    switch (align) {
    case TextAlign::Left:
        return TextAlign::Right;
    case TextAlign::Right:
        return TextAlign::Left;
    default:
        return align;
    }
}

enum class TextScrolling : int { None = 0, LeftToRight = 1, RightToLeft = 2 };

enum class AnimationType : int {
    None = 0,
    Crossfade = 1,
    Custom = 2,
    FadeInLeft = 3,
    FadeInRight = 4,
    FadeInDown = 5,
    FadeInUp = 6,
    BackInDown = 7,
    FadeInTopLeft = 8,
    BounceIn = 9,
    BounceDown = 10,
    BounceLeft = 11,
    BounceRight = 12,
    BounceUp = 13,
    FlipInX = 14,
    FlipInY = 15,
};

constexpr int animationTypeCount = 16;

// The longest text a title block keeps, from a package or from editing: a longer one is cut (and logged by whoever
// cuts it), so that no outside text sizes the font fitting and drawing of every frame.
constexpr int maxTitleTextLength = 2048;

// One text block of a title: the title line or the subtitle line.
struct Title
{
    RectPosition rectPosition;
    QColor textColor;       // its alpha is the text opacity
    QColor backgroundColor; // its alpha is the background opacity; reaches the picture through SVG placeholders
    QFont font;             // family, style and weight; the painters fit the size
    QString text;
    TextAlign align = TextAlign::Left;
};

// One SVG picture of a package. data is what is rendered (placeholders filled in); sourceData keeps the bytes as
// stored in the package, and only when they hold a placeholder.
struct SvgFile
{
    QString name;
    QByteArray data;
    QByteArray sourceData;
    bool hasTitleBackgroundColor = false;
    bool hasTitleBackgroundOpacity = false;
    bool hasSubtitleBackgroundColor = false;
    bool hasSubtitleBackgroundOpacity = false;

    bool hasPlaceholders() const
    {
        return hasTitleBackgroundColor || hasTitleBackgroundOpacity || hasSubtitleBackgroundColor ||
               hasSubtitleBackgroundOpacity;
    }
};

// One frame of a custom animation.
struct AnimationFile : SvgFile
{
    int timestampMs = 0;
};

using AnimationFiles = std::vector<AnimationFile>;

// One animated title: what a package describes, and what the user made of it in a box.
struct MetaInfo
{
    Title title;
    Title subtitle;
    SvgFile generalSvgFile;
    RectPosition rectPosition;
    QString vzlt2Path; // the package it came from; empty means "no title"
    QString name;
    AnimationType animationType = AnimationType::None;
    TextScrolling textScrolling = TextScrolling::LeftToRight;
    int id = -1;
    int autoTurnOffAfterSec = 0; // 0 or less: never
    bool showSubtitle = false;
    bool enabled = false; // switched on (activated) by the user
    bool visible = false; // shown by its painter; never stored
    bool hasCustomAnimation = false;

    bool isValid() const { return !vzlt2Path.isEmpty(); }
};

// A title together with the frames of its custom animation.
struct UserLowerThirdInfo
{
    MetaInfo metaInfo;
    AnimationFiles animationFiles;
};

} // namespace core::video::lower_third
