#include "ui/fonts.h"

#include "ui/common/theme/fonts.h"
#include "ui/common/types/dpi.h"

#include <QFont>

namespace ui::fonts {

namespace {

// A design size in points to the pixel size the plain factories use: three points of leading above the size the
// design names, scaled vertically.
int designPixels(int size)
{
    return static_cast<int>(ui::common::types::DPIY(size + 3));
}

} // namespace

// The faces themselves are made by the theme's fonts, which the theme files name by the same roles; keeping one
// maker means a theme's fonts and the widgets' fonts never drift apart.

QFont light(int size)
{
    return lightPx(designPixels(size));
}

QFont lightPx(int pixels)
{
    return ui::common::theme::fonts::lightPx(pixels);
}

QFont regular(int size)
{
    return regularPx(designPixels(size));
}

QFont regularPx(int pixels)
{
    return ui::common::theme::fonts::regularPx(pixels);
}

QFont bold(int size)
{
    return boldPx(designPixels(size));
}

QFont boldPx(int pixels)
{
    return ui::common::theme::fonts::boldPx(pixels);
}

QFont medium(int size)
{
    return mediumPx(designPixels(size));
}

QFont mediumPx(int pixels)
{
    return ui::common::theme::fonts::mediumPx(pixels);
}

QFont widgetTitle(int size)
{
    return widgetTitlePx(designPixels(size));
}

QFont widgetTitlePx(int pixels)
{
    QFont font = mediumPx(pixels);
    font.setWeight(65);
    return font;
}

QFont italicPx(int pixels)
{
    return ui::common::theme::fonts::italicPx(pixels);
}

} // namespace ui::fonts
