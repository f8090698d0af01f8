#include "ui/video/pdf/page_panel_style.h"

#include "ui/common/color_table.h"
#include "ui/controls/iconed_button.h"
#include "ui/helpers/dpi.h"

#include <QColor>
#include <QSize>

// The icons live in this library; a static library's resources are registered only when something names them.
static void initPagePanelIcons()
{
    Q_INIT_RESOURCE(page_panel_icons);
}

namespace ui::video::pdf {

ui::controls::IconedButton* makePanelButton(QString const& icon, QWidget* parent)
{
    static bool const registered = (initPagePanelIcons(), true);
    Q_UNUSED(registered);
    auto* const button = new ui::controls::IconedButton(icon, parent);
    button->setIconSize(ui::helpers::considerDpi(QSize(18, 18)));
    button->setBackgroundColor(ui::common::ColorTable(QColor(43, 55, 60, 229), QColor(64, 82, 89, 235),
                                                      QColor(30, 39, 43, 240), QColor(43, 55, 60, 160)));
    button->setBorderRadius(4);
    return button;
}

} // namespace ui::video::pdf
