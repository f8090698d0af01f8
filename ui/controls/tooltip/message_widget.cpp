#include "ui/controls/tooltip/message_widget.h"

#include "ui/common/types/dpi.h"
#include "ui/controls/plain_text.h"
#include "ui/fonts.h"
#include "ui/helpers/dpi.h"

#include <QMargins>

namespace ui::controls::tooltip {

PlainText* createMessageWidget()
{
    auto* const message = new PlainText(nullptr);
    message->setFont(ui::fonts::mediumPx(11_dpx));
    message->setTextColor(Qt::white);
    message->setFocusPolicy(Qt::NoFocus);
    message->setContentsMargins(ui::helpers::considerDpi(QMargins(10, 7, 10, 6)));
    return message;
}

} // namespace ui::controls::tooltip
