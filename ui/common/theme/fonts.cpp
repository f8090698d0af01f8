/*
 * Builds each font through one helper that picks a Roboto face by its style name; bold and italic
 * then set a weight or style on top.
 */
#include "ui/common/theme/fonts.h"

#include <QFont>
#include <QString>

namespace ui::common::theme::fonts {

namespace {

QFont roboto(QString const& styleName, int pixels)
{
    QFont font(QStringLiteral("Roboto"));
    font.setStyleName(styleName);
    // Qt warns about, and ignores, a pixel size below 1.
    if (pixels > 0)
        font.setPixelSize(pixels);
    return font;
}

} // namespace

QFont lightPx(int pixels)
{
    return roboto(QStringLiteral("Thin"), pixels);
}

QFont regularPx(int pixels)
{
    return roboto(QStringLiteral("Light"), pixels);
}

QFont mediumPx(int pixels)
{
    return roboto(QStringLiteral("Regular"), pixels);
}

QFont boldPx(int pixels)
{
    QFont font = roboto(QStringLiteral("Medium"), pixels);
    // With a style name set, Qt leaves the weight out of choosing the face, but may still thicken
    // the face it found where the font engine can. The slant of the italic font works the same
    // way.
    font.setWeight(QFont::Bold);
    return font;
}

QFont italicPx(int pixels)
{
    QFont font = roboto(QStringLiteral("Italic"), pixels);
    font.setStyle(QFont::StyleItalic);
    return font;
}

} // namespace ui::common::theme::fonts
