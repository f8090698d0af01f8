/*
 * Builds the buttons of a folder row at sizes scaled to the screen. Size and shape are fixed when
 * a button is made, while font and background are read from the current theme, so
 * applyPathTextTheme has to run after makePathTextButton and again whenever the theme changes.
 */
#include "ui/settings/view/common/path_parts.h"

#include "ui/common/color_table.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/iconed_button.h"

namespace ui::settings::view::common {

ui::controls::FlatButton* makePathTextButton(QWidget* parent)
{
    using namespace ui::common::types;
    auto* const button = new ui::controls::FlatButton(parent, ui::controls::FlatButton::Custom);
    button->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    button->setContentsMargins(8_dpx, 0, 8_dpx, 0);
    button->setFixedHeight(30_dpy);
    button->setEnabledBorder(false);
    button->setRoundedRadius(6_dpx, ui::controls::FlatButton::All);
    return button;
}

ui::controls::IconedButton* makePathIconButton(char const* iconName, QWidget* parent)
{
    using namespace ui::common::types;
    auto* const button = new ui::controls::IconedButton(QString::fromLatin1(iconName), parent);
    button->setFixedSize(30_dpx, 30_dpy);
    button->setIconSize(QSize(16_dpx, 16_dpy));
    button->setBackgroundColor(ui::common::ColorTable(Qt::transparent));
    return button;
}

void applyPathTextTheme(ui::controls::FlatButton* button)
{
    using namespace ui::common::types;
    auto const theme = ui::common::currentTheme();
    // Without a current theme the button keeps the look it has.
    if (!theme)
        return;
    // A copy of the theme's font, so the size set below does not reach the theme itself.
    QFont font = theme->textFont();
    font.setPixelSize(12_dpy);
    button->setFont(font);
    button->setBackgroundColors(theme->controls());
}

} // namespace ui::settings::view::common
