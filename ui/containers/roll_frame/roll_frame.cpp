/*
 * Animates one number, the extent, and offers it as the frame's size hint in the rolling
 * direction. rollOut() and rollIn() set the wanted direction and send the extent to the content's
 * size or to zero; each tick announces the new hint, and the end of the roll emits rolledOut() or
 * rolledIn(). The content is laid out at full size apart from the extent. An event filter on it
 * notices when its layout changes, which rolls an open frame to the new size.
 */
#include "ui/containers/roll_frame/roll_frame.h"

#include "ui/helpers/animation/number.h"

#include <QEvent>
#include <QPointer>

#include <algorithm>

namespace ui::containers {

class RollFrame::Impl : public QObject
{
public:
    Impl(RollFrame* frame, RollOrientation orientation) : frame(frame), orientation(orientation)
    {
        connect(&extent, &ui::helpers::animation::Number::valueChanged, this, &Impl::animationTick);
        connect(&extent, &ui::helpers::animation::Number::finished, this, &Impl::animationFinished);
    }

    bool vertical() const { return orientation == RollOrientation::Vertical; }

    int preferredWidth() const
    {
        // The largest wish wins, then the maximum caps it: a size hint of 200 with a maximum of
        // 150 gives 150. An invalid minimum hint of -1 counts as 0.
        int const width = std::max(
            {std::max(content->minimumSizeHint().width(), 0), content->minimumWidth(), content->sizeHint().width()});
        return std::min(width, content->maximumWidth());
    }

    int preferredHeight(int width) const
    {
        int height = std::max(
            {std::max(content->minimumSizeHint().height(), 0), content->minimumHeight(), content->sizeHint().height()});
        if (content->hasHeightForWidth())
            height = std::max(height, content->heightForWidth(width));
        return std::min(height, content->maximumHeight());
    }

    // The content always stands at the frame's top-left corner; the frame clips what it does not show.
    void layoutContent()
    {
        if (!content)
            return;
        int width = 0;
        int height = 0;
        // With FollowFrame and a vertical roll, a frame of 300 by 40 around content that needs 120
        // at that width gives the content 300 by 120, of which the upper 40 show.
        if (rule == GeometryRule::FollowFrame && vertical()) {
            width = frame->width();
            height = preferredHeight(width);
        } else if (rule == GeometryRule::FollowFrame) {
            width = preferredWidth();
            height = frame->height();
        } else {
            width = preferredWidth();
            height = preferredHeight(width);
        }
        content->setGeometry(0, 0, width, height);
    }

    // Without content the frame rolls to "no preference".
    double target() const
    {
        if (!content)
            return -1.0;
        // Reads the geometry the content has now, so layoutContent() must have run first whenever
        // the content's wishes changed.
        return vertical() ? content->height() : content->width();
    }

    void rollTo(double value) { extent.transToValue(value, int(duration.count())); }

    // A frame that is out follows its content's new size with the same roll; one that is in takes the new size at
    // its next roll out, so that a hidden content never moves it.
    void followContent()
    {
        if (rolledInFlag) {
            contentDirty = true;
            return;
        }
        contentDirty = false;
        layoutContent();
        rollTo(target());
    }

    void animationTick()
    {
        // The hint is invalidated first, so slots of needResize() and a parent layout both work
        // with the new extent.
        frame->updateGeometry();
        emit frame->needResize();
    }

    void animationFinished()
    {
        // The flag holds the latest request, so a roll reversed halfway reports the direction it
        // ended in.
        if (!rolledInFlag) {
            emit frame->rolledOut();
            return;
        }
        emit frame->rolledIn();
        // Hidden only now, so that the content stays visible while it shrinks. It is tested after
        // the signal because a slot may have deleted it.
        if (content)
            content->hide();
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == content && event->type() == QEvent::LayoutRequest)
            followContent();
        // The event is only observed; the content must still receive it to redo its own layout.
        return false;
    }

    RollFrame* frame;
    RollOrientation orientation;
    // Guarded: the content is a child of the frame, and its owner may delete it while the frame keeps going.
    QPointer<QWidget> content;
    // The wanted direction, which changes as soon as a roll is requested, not when it ends.
    bool rolledInFlag = true;
    // A new frame stands at one pixel, not at nothing, until its first roll.
    ui::helpers::animation::Number extent{1.0};
    std::chrono::milliseconds duration{120};
    GeometryRule rule = GeometryRule::NaturalSize;
    // Set while the frame is in, when the content's geometry may be out of date; the next
    // rollOut() then lays it out before measuring.
    bool contentDirty = false;
};

RollFrame::RollFrame(RollOrientation orientation, QWidget* parent)
    : QFrame(parent), d(std::make_unique<Impl>(this, orientation))
{}

RollFrame::~RollFrame()
{
    // QWidget deletes the children only after this body, when the Impl is gone.
    if (d->content)
        d->content->removeEventFilter(d.get());
}

void RollFrame::setWidget(QWidget* widget)
{
    if (d->content && d->content != widget)
        d->content->removeEventFilter(d.get());
    d->content = widget;
    if (!widget)
        return;
    widget->setParent(this);
    // Setting the same widget again is harmless: Qt keeps one entry per filter object and just
    // moves it to the front.
    widget->installEventFilter(d.get());
    if (d->rolledInFlag) {
        widget->hide();
        d->contentDirty = true;
        return;
    }
    // setParent() hides a widget that changes its parent, so an open frame has to show it again.
    widget->show();
    d->contentDirty = false;
    d->layoutContent();
    d->rollTo(d->target());
}

bool RollFrame::hasWidget() const
{
    return d->content;
}

void RollFrame::rollOut(bool jump)
{
    if (!d->rolledInFlag)
        return;
    d->rolledInFlag = false;
    if (d->content)
        d->content->show();
    if (d->contentDirty) {
        d->contentDirty = false;
        d->layoutContent();
    }
    double const target = d->target();
    if (jump) {
        d->extent.setValue(target);
        updateGeometry();
        return;
    }
    d->rollTo(target);
}

void RollFrame::rollIn()
{
    d->rolledInFlag = true;
    d->rollTo(0.0);
}

bool RollFrame::isRolledIn() const
{
    // During a roll both this and isRolledOut() are false.
    return d->rolledInFlag && !d->extent.isAnimationRunning();
}

bool RollFrame::isRolledOut() const
{
    return !d->rolledInFlag && !d->extent.isAnimationRunning();
}

bool RollFrame::isRolling() const
{
    return d->extent.isAnimationRunning();
}

void RollFrame::setRollingDuration(int milliseconds)
{
    setRollingDuration(std::chrono::milliseconds(milliseconds));
}

void RollFrame::setRollingDuration(std::chrono::milliseconds duration)
{
    d->duration = duration;
}

std::chrono::milliseconds RollFrame::rollingDuration() const
{
    return d->duration;
}

void RollFrame::setGeometryRule(GeometryRule rule)
{
    d->rule = rule;
    if (d->rolledInFlag)
        d->contentDirty = true;
    else
        d->layoutContent();
}

QSize RollFrame::sizeHint() const
{
    // Fractions are cut off: an extent of 57.9 around content 200 wide gives 200 by 57 when the
    // height rolls. Without content the other size is -1, no preference.
    int const value = int(d->extent.currentValue());
    if (!d->content)
        return d->vertical() ? QSize(-1, value) : QSize(value, -1);
    return d->vertical() ? QSize(d->preferredWidth(), value) : QSize(value, d->preferredHeight(-1));
}

QSize RollFrame::minimumSizeHint() const
{
    // The same as the hint, so that a layout does not squeeze the frame below the step the roll
    // has reached.
    return sizeHint();
}

void RollFrame::resizeEvent(QResizeEvent* event)
{
    // A new frame width can change the height the content needs, as with wrapped text. NaturalSize
    // does not depend on the frame, so nothing is done for it.
    if (d->rule == GeometryRule::FollowFrame)
        d->followContent();
    QFrame::resizeEvent(event);
}

} // namespace ui::containers

#include "moc_roll_frame.cpp"
