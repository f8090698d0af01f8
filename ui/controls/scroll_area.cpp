/*
 * Shows a content widget through a viewport and slides it vertically under an overlaid bar. A new
 * content, a resize of the area or of the content, and a layout request at the viewport lead to
 * updateLayout(), which sizes the content, then sets the bar's range, then places the content. The
 * wheel and the bar change only the slider position, and the bar's change signal moves the
 * content.
 */
#include "ui/controls/scroll_area.h"

#include "ui/common/types/dpi.h"
#include "ui/controls/scroll.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPointer>
#include <QWheelEvent>

#include <algorithm>

namespace ui::controls {

namespace {

// The smallest and largest sizes a Qt layout gives a single widget, per axis.
int smallestLength(int minimum, int hint, int minimumHint, QSizePolicy::Policy policy)
{
    if (minimum > 0)
        return minimum;
    // Ignored carries the shrink flag too, so it has to be tested first, or the minimum hint would
    // apply.
    if (policy == QSizePolicy::Ignored)
        return 0;
    if (policy & QSizePolicy::ShrinkFlag)
        return minimumHint;
    return std::max(hint, minimumHint);
}

int largestLength(int maximum, int hint, int minimum, QSizePolicy::Policy policy)
{
    if (maximum < QWIDGETSIZE_MAX)
        return maximum;
    if (policy & QSizePolicy::GrowFlag)
        return QWIDGETSIZE_MAX;
    return std::max(hint, minimum);
}

} // namespace

class ScrollArea::Impl
{
public:
    explicit Impl(ScrollArea* owner)
        : owner(owner), scrollBar(new Scroll(Qt::Vertical, owner)), viewport(new QWidget(owner))
    {
        viewport->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        // The viewport has no layout, so the content's updateGeometry() reaches it as a
        // LayoutRequest, which the filter answers with updateLayout().
        viewport->installEventFilter(owner);
        scrollBar->setFixedWidth(8_dpx);
        int const side = 2_dpx;
        int const end = 5_dpx;
        scrollBar->setContentsMargins(side, end, side, end);
        scrollBar->hide();
        // The viewport is created after the bar and would otherwise lie over it.
        scrollBar->raise();
        QObject::connect(
            scrollBar, &QScrollBar::valueChanged, owner, [this] { moveContent(); }, Qt::DirectConnection);
        auto* const layout = new QHBoxLayout(owner);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(viewport);
    }

    void moveContent()
    {
        if (content)
            content->move(0, -scrollBar->sliderPosition());
    }

    void updateLayout()
    {
        if (!content)
            return;
        QSize const hint = content->sizeHint();
        QSize const minimumHint = content->minimumSizeHint();
        QSize const minimum = content->minimumSize();
        QSize const maximum = content->maximumSize();
        QSizePolicy const policy = content->sizePolicy();
        QSize smallest(smallestLength(minimum.width(), hint.width(), minimumHint.width(), policy.horizontalPolicy()),
                       smallestLength(minimum.height(), hint.height(), minimumHint.height(), policy.verticalPolicy()));
        QSize const largest(largestLength(maximum.width(), hint.width(), minimum.width(), policy.horizontalPolicy()),
                            largestLength(maximum.height(), hint.height(), minimum.height(), policy.verticalPolicy()));

        QSize const view = viewport->size();
        bool const layoutHeightForWidth = content->layout() && content->layout()->hasHeightForWidth();
        if (layoutHeightForWidth || policy.hasHeightForWidth()) {
            // The upper bound is raised to the lower one where needed, as std::clamp requires: a
            // fixed policy with a hint of 80 and a maximum of 50 gives a smallest of 80 and a
            // largest of 50.
            int const width = std::clamp(view.width(), smallest.width(), std::max(smallest.width(), largest.width()));
            int const height =
                std::clamp(view.height(), smallest.height(), std::max(smallest.height(), largest.height()));
            smallest = QSize(width, std::max(height, content->heightForWidth(width)));
        }
        // In a view of 200 by 300, a content free to grow that needs a height of 500 at width 200
        // becomes 200 by 500, and the bar ranges from 0 to 200. The maximum is applied last and so
        // wins over the smallest size. The resize event comes back through eventFilter(); with
        // unchanged hints the nested call finds the same size and goes no deeper.
        content->resize(view.expandedTo(smallest).boundedTo(largest));

        scrollBar->setPageStep(view.height());
        scrollBar->setRange(0, std::max(0, content->height() - view.height()));
        scrollBar->setVisible(content->height() > view.height());
        // A shrinking range may already have moved the content through valueChanged, but an
        // unchanged value sends no signal, so the content is placed here in any case.
        moveContent();
    }

    ScrollArea* owner;
    // Guarded, so that a content deleted by someone else is simply gone.
    QPointer<QWidget> content;
    Scroll* scrollBar;
    QWidget* viewport;
};

ScrollArea::ScrollArea(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setFocusPolicy(Qt::WheelFocus);
    d = new Impl(this);
}

ScrollArea::~ScrollArea()
{
    delete d;
}

void ScrollArea::setWidget(QWidget* widget)
{
    if (widget == d->content)
        return;
    if (d->content) {
        d->content->removeEventFilter(this);
        disconnect(d->content, &QObject::destroyed, d->scrollBar, nullptr);
        delete d->content.data();
    }
    d->content = widget;
    if (!widget) {
        d->scrollBar->hide();
        return;
    }
    widget->setParent(d->viewport);
    if (!widget->testAttribute(Qt::WA_Resized))
        widget->resize(widget->sizeHint());
    widget->installEventFilter(this);
    // A content deleted by its maker leaves nothing to scroll: the bar goes with it.
    Scroll* const bar = d->scrollBar;
    connect(widget, &QObject::destroyed, bar, [bar] { bar->hide(); });
    d->scrollBar->setSliderPosition(0);
    d->updateLayout();
    // setParent() hides a widget, so it has to be shown again, here once it has its size and
    // place.
    widget->show();
}

QWidget* ScrollArea::widget() const
{
    return d->content;
}

void ScrollArea::setScrollBarMargins(QMargins const& margins)
{
    d->scrollBar->setContentsMargins(margins);
}

QSize ScrollArea::sizeHint() const
{
    if (!d || !d->content)
        return QSize(-1, -1);
    QMargins const margins = contentsMargins();
    return d->content->sizeHint() + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

QSize ScrollArea::minimumSizeHint() const
{
    // An invalid size sets no minimum, so a layout may make the area smaller than its content.
    return QSize(-1, -1);
}

bool ScrollArea::eventFilter(QObject* watched, QEvent* event)
{
    if (d && ((watched == d->content && event->type() == QEvent::Resize) ||
              (watched == d->viewport && event->type() == QEvent::LayoutRequest)))
        d->updateLayout();
    return QWidget::eventFilter(watched, event);
}

void ScrollArea::wheelEvent(QWheelEvent* event)
{
    // A standard notch of 120 scrolls 12 pixels; the truncation drops a fine trackpad step below 10.
    d->scrollBar->setSliderPosition(d->scrollBar->sliderPosition() - event->angleDelta().y() / 10);
    event->accept();
}

void ScrollArea::resizeEvent(QResizeEvent* event)
{
    // Qt hands a resize event to the widget's layout first, so the viewport already has its new
    // size here.
    d->updateLayout();
    d->scrollBar->setGeometry(width() - d->scrollBar->width(), 0, d->scrollBar->width(), height());
    QWidget::resizeEvent(event);
}

} // namespace ui::controls

#include "moc_scroll_area.cpp"
