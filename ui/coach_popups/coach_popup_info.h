#pragma once

#include "ui/coach_popups/coach_popup_id.h"

#include <QMetaType>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <Qt>

#include <functional>

namespace ui::coach_popups {

// One hint as it is shown: which one, the widget it points at (not owned; null once that is gone), the edge of the
// widget it stands at and how far from it in pixels, and its message, asked for whenever the text is needed so that
// it follows the language.
struct CoachPopupInfo
{
    CoachPopupId id = CoachPopupId(0);
    QPointer<QWidget> target;
    Qt::Edge edge = Qt::BottomEdge;
    int offset = 0;
    std::function<QString()> message;
};

// The table's hint for the id, pointing at the target; an id the table does not have gets the defaults with that id
// and target and no message.
CoachPopupInfo popupInfoById(CoachPopupId id, QWidget* target);

} // namespace ui::coach_popups

Q_DECLARE_METATYPE(ui::coach_popups::CoachPopupInfo)
