#include "libcore/video/titles/names.h"

#include <iterator>

namespace core::video::lower_third {

namespace {

template <typename Value, std::size_t N>
QString nameOf(Value value, std::pair<Value, char const*> const (&table)[N])
{
    for (auto const& [known, name] : table) {
        if (known == value)
            return QString::fromLatin1(name);
    }
    return {};
}

template <typename Value, std::size_t N>
std::optional<Value> valueOf(QString const& name, std::pair<Value, char const*> const (&table)[N])
{
    for (auto const& [value, known] : table) {
        if (name == QLatin1String(known))
            return value;
    }
    return std::nullopt;
}

std::pair<AnimationType, char const*> const animationTypes[] = {
    {AnimationType::None, "none"},
    {AnimationType::Crossfade, "crossfade"},
    {AnimationType::Custom, "custom"},
    {AnimationType::FadeInLeft, "fade-in-left"},
    {AnimationType::FadeInRight, "fade-in-right"},
    {AnimationType::FadeInDown, "fade-in-down"},
    {AnimationType::FadeInUp, "fade-in-up"},
    {AnimationType::BackInDown, "back-in-down"},
    {AnimationType::FadeInTopLeft, "fade-in-top-left"},
    {AnimationType::BounceIn, "bounce-in"},
    {AnimationType::BounceDown, "bounce-down"},
    {AnimationType::BounceLeft, "bounce-left"},
    {AnimationType::BounceRight, "bounce-right"},
    {AnimationType::BounceUp, "bounce-up"},
    {AnimationType::FlipInX, "flip-in-x"},
    {AnimationType::FlipInY, "flip-in-y"},
};

std::pair<TextScrolling, char const*> const scrollings[] = {
    {TextScrolling::None, "none"},
    {TextScrolling::LeftToRight, "left-to-right"},
    {TextScrolling::RightToLeft, "right-to-left"},
};

std::pair<TextAlign, char const*> const aligns[] = {
    {TextAlign::Left, "left"},
    {TextAlign::Center, "center"},
    {TextAlign::Right, "right"},
};

std::pair<QFont::Style, char const*> const styles[] = {
    {QFont::StyleNormal, "normal"},
    {QFont::StyleItalic, "italic"},
    {QFont::StyleOblique, "oblique"},
};

std::pair<int, char const*> const weights[] = {
    {0, "thin"},        {12, "extra-light"}, {25, "light"},      {50, "normal"}, {57, "medium"},
    {63, "demi-bold"},  {75, "bold"},        {81, "extra-bold"}, {87, "black"},
};

} // namespace

QString animationTypeName(AnimationType type)
{
    return nameOf(type, animationTypes);
}

std::optional<AnimationType> animationTypeFromName(QString const& name)
{
    return valueOf(name, animationTypes);
}

QString textScrollingName(TextScrolling scrolling)
{
    return nameOf(scrolling, scrollings);
}

std::optional<TextScrolling> textScrollingFromName(QString const& name)
{
    return valueOf(name, scrollings);
}

QString textAlignName(TextAlign align)
{
    return nameOf(align, aligns);
}

std::optional<TextAlign> textAlignFromName(QString const& name)
{
    return valueOf(name, aligns);
}

QString fontStyleName(QFont::Style style)
{
    return nameOf(style, styles);
}

std::optional<QFont::Style> fontStyleFromName(QString const& name)
{
    return valueOf(name, styles);
}

QString fontWeightName(int weight)
{
    return nameOf(weight, weights);
}

std::optional<int> fontWeightFromName(QString const& name)
{
    return valueOf(name, weights);
}

} // namespace core::video::lower_third

#include "moc_i_painter.cpp"
#include "moc_i_title_files_manager.cpp"
