/*
 * Shows and hides a balloon as the pointer enters and leaves the view. setTooltipMessage creates
 * the message widget; the first successful tryShowTooltip creates the balloon and hands it that
 * widget, and later shows reuse both. Colours, font and anchor are worked out again on each show,
 * so changes made in between are picked up then.
 */
#include "ui/helpers/mac/cocoa_tooltiped_view.h"

#include "ui/application.h"
#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/controls/balloon.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/tooltip/message_widget.h"

#include <QBrush>
#include <QPointer>
#include <QRectF>
#include <QWindow>

namespace ui::helpers::mac {

struct CocoaTooltipedView::Impl
{
    ~Impl()
    {
        // Once shown, the message lives inside the balloon's window and goes with it.
        balloon.reset();
        // If the message went with the balloon, the QPointer is null by now and the delete does
        // nothing; otherwise it frees the message here, which is why the balloon has to be reset
        // first.
        delete tooltipMessage.data();
    }

    QPointer<ui::controls::PlainText> tooltipMessage;
    std::unique_ptr<ui::controls::Balloon> balloon;
    std::shared_ptr<ui::common::theme::Theme> theme;
    std::function<QRectF()> anchorRectDelegate;
};

CocoaTooltipedView::CocoaTooltipedView(QWidget* parent) : QWidget(parent), d(std::make_unique<Impl>()) {}

CocoaTooltipedView::~CocoaTooltipedView() = default;

QString CocoaTooltipedView::tooltipMessage() const
{
    return d->tooltipMessage ? d->tooltipMessage->text() : QString();
}

void CocoaTooltipedView::setTooltipMessage(QString const& message)
{
    // The same widget is reused for a new text, so a balloon that already holds it need not be
    // given its content again.
    if (!d->tooltipMessage)
        d->tooltipMessage = ui::controls::tooltip::createMessageWidget();
    d->tooltipMessage->setText(message);
}

void CocoaTooltipedView::setWordWrap(bool wordWrap)
{
    // The value is not stored for a message made later, so call this after setTooltipMessage.
    if (d->tooltipMessage)
        d->tooltipMessage->setWordWrap(wordWrap);
}

// Hides QWidget::setFixedWidth, which is not virtual: a call through a QWidget pointer sets the
// view's width instead.
void CocoaTooltipedView::setFixedWidth(int width)
{
    if (d->tooltipMessage)
        d->tooltipMessage->setFixedWidth(width);
}

void CocoaTooltipedView::setTheme(std::shared_ptr<ui::common::theme::Theme> theme)
{
    d->theme = std::move(theme);
}

std::function<QRectF()> CocoaTooltipedView::anchorRectDelegate() const
{
    return d->anchorRectDelegate;
}

void CocoaTooltipedView::setAnchorRectDelegate(std::function<QRectF()> delegate)
{
    d->anchorRectDelegate = std::move(delegate);
}

QRectF CocoaTooltipedView::anchorSubrect() const
{
    // The delegate is asked on each call, so the anchor can follow a layout that changes.
    return d->anchorRectDelegate ? d->anchorRectDelegate() : QRectF(rect());
}

void CocoaTooltipedView::tryShowTooltip()
{
    if (!d->tooltipMessage || d->tooltipMessage->text().isEmpty())
        return;
    // A view whose window was never made native is in no window the pointer could be over.
    QWindow const* const handle = window()->windowHandle();
    if (!handle || !handle->screen())
        return;
    // From view to screen coordinates: with the view's corner at (100, 50), an anchor at (10, 5)
    // sized 20x10 becomes (110, 55) with the same size.
    QRect const anchor = anchorSubrect().translated(mapToGlobal(QPoint(0, 0))).toRect();
    if (anchor.isEmpty())
        return;
    if (!d->balloon) {
        d->balloon = std::make_unique<ui::controls::Balloon>(true);
        // A balloon that caught the pointer could make the view receive a leave event and hide it
        // again.
        d->balloon->setTransparentForInput(true);
        d->balloon->setContentWidget(d->tooltipMessage);
    }
    // Has to follow the creation above, since updateTheme does nothing without a balloon.
    updateTheme();
    d->balloon->show(nullptr, Qt::BottomEdge, anchor, false);
}

void CocoaTooltipedView::hideTooltip()
{
    if (d->balloon)
        d->balloon->hide();
}

// setTheme does not call this, so a theme set while the balloon is up shows only at the next show
// or an explicit call.
void CocoaTooltipedView::updateTheme()
{
    if (!d->balloon || !d->tooltipMessage)
        return;
    std::shared_ptr<ui::common::theme::Theme> theme = d->theme;
    // The fallback is looked up each time and not stored in d->theme, so the view keeps following
    // the application's theme.
    if (!theme && ui::app())
        theme = ui::app()->themeManager()->currentTheme();
    if (!theme)
        return;
    ui::common::State const state(0, ui::common::VisualState::normal);
    d->balloon->setBackground(QBrush(theme->header().color(state)));
    d->tooltipMessage->setTextColor(theme->textAccent().color(state));
    d->tooltipMessage->setFont(theme->textFont());
}

QWidget* CocoaTooltipedView::balloonWindow() const
{
    // Stays non-null after hideTooltip, so a non-null result does not mean that the balloon is
    // visible.
    return d->balloon ? d->balloon->window() : nullptr;
}

void CocoaTooltipedView::enterEvent(QEvent* event)
{
    tryShowTooltip();
    QWidget::enterEvent(event);
}

void CocoaTooltipedView::leaveEvent(QEvent* event)
{
    hideTooltip();
    QWidget::leaveEvent(event);
}

} // namespace ui::helpers::mac

#include "moc_cocoa_tooltiped_view.cpp"
