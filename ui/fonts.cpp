#include "ui/fonts.h"

#include "ui/common/theme/fonts.h"

#include <QFont>

namespace ui::fonts {

QFont mediumPx(int pixels)
{
    return ui::common::theme::fonts::mediumPx(pixels);
}

} // namespace ui::fonts
