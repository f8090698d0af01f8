/*
 * Centres a fixed-size waiting animation between two equal stretches; the animation and the layout
 * are children of the widget, which deletes them with itself.
 */
#include "ui/dialogs/effects/loading_widget.h"

#include "ui/common/types/dpi.h"
#include "ui/controls/waiting_animation.h"

#include <QColor>
#include <QVBoxLayout>

namespace ui::dialogs {

LoadingWidget::LoadingWidget(QWidget* parent) : QWidget(parent)
{
    auto* const animation = new controls::WaitingAnimation(QColor(QStringLiteral("#898989")), this);
    animation->setFixedSize(33_dpx, 33_dpy);
    auto* const layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addStretch();
    layout->addWidget(animation, 0, Qt::AlignHCenter);
    layout->addStretch();
}

} // namespace ui::dialogs
