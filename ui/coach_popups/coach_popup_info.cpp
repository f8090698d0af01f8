/*
 * Fills in where a hint stands and what it says, starting from the struct's defaults and
 * overriding them per id.
 */
#include "ui/coach_popups/coach_popup_info.h"

#include "ui/common/types/dpi.h"

#include <QCoreApplication>

namespace ui::coach_popups {

CoachPopupInfo popupInfoById(CoachPopupId id, QWidget* target)
{
    CoachPopupInfo info;
    info.id = id;
    info.target = target;
    switch (id) {
    case QuickstartTemplate:
        info.edge = Qt::RightEdge;
        info.offset = int(8_dpx);
        info.message = [] {
            // Context and source text together form the translation key, so changing either one
            // loses the existing translations.
            return QCoreApplication::translate("TemplatesPanel",
                                               "Click here to easily set up your first scene and go live!");
        };
        break;
    }
    return info;
}

} // namespace ui::coach_popups
