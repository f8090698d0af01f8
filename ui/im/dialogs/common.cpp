/*
 * Makes the title and the two buttons that messaging dialogs share. Both buttons start in
 * createDialogButton, which gives them their background table and margins; each public function
 * then adds its own border setting and colours.
 */
#include "ui/im/dialogs/common.h"

#include "ui/common/color_table.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/plain_text.h"
#include "ui/fonts.h"

#include <QColor>

namespace ui::im::common {

namespace {

// Holds what the two buttons have in common, so a change to the margins here alters both of them.
ui::controls::FlatButton* createDialogButton(ui::common::ColorTable const& background)
{
    auto* const button = new ui::controls::FlatButton(nullptr, ui::controls::FlatButton::Custom);
    button->setBackgroundColors(background);
    button->setContentsMargins(6_dpx, 6_dpy, 6_dpy, 7_dpy);
    return button;
}

} // namespace

ui::controls::PlainText* createTitle()
{
    auto* const title = new ui::controls::PlainText;
    title->setFont(ui::fonts::mediumPx(14_dpy));
    title->setTextColor(QColor(QStringLiteral("#38bef4")));
    return title;
}

ui::controls::FlatButton* createApplyButton()
{
    // Eight-digit colours put the alpha first: 7F is 127 of 255, so the last entry is the same
    // blue as the first at about half opacity.
    ui::controls::FlatButton* const button = createDialogButton(
        ui::common::ColorTable(QColor(QStringLiteral("#38bef4")), QColor(QStringLiteral("#50b9e0")),
                               QColor(QStringLiteral("#48aace")), QColor(QStringLiteral("#7F38bef4"))));
    button->setTextColors(ui::common::ColorTable(QColor(QStringLiteral("#ffffff"))));
    button->setEnabledBorder(false);
    return button;
}

ui::controls::FlatButton* createCancelButton()
{
    // The leading 00 makes the first entry fully transparent, so the dialog's ground shows
    // through; the other three are opaque.
    ui::controls::FlatButton* const button = createDialogButton(
        ui::common::ColorTable(QColor(QStringLiteral("#00ffffff")), QColor(QStringLiteral("#ededed")),
                               QColor(QStringLiteral("#dddddd")), QColor(QStringLiteral("#ffffff"))));
    button->setEnabledBorder(true);
    button->setBorderColors(ui::common::ColorTable(QColor(QStringLiteral("#cfd2d2"))));
    return button;
}

} // namespace ui::im::common
