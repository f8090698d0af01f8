/*
 * Holds pages as child widgets and makes one of them current, either at once or through a painted
 * slide. The public setters lead to switchTo, which records the new current page and lets
 * startTransition hide the real pages and run progress from 0 to 1. Each change of progress
 * repaints the container, paintTransition draws two snapshots, and finishTransition shows the real
 * page. While progress runs, a further switch only changes the current page; finishTransition
 * notices the difference and goes on to it. Entries leave through remove, whether the page is
 * deleted here or elsewhere.
 */
#include "ui/controls/stacked_widget.h"

#include "ui/common/types/dpi.h"
#include "ui/helpers/animation/number.h"

#include <QEasingCurve>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QResizeEvent>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <vector>

namespace ui::controls {

namespace {

// What the page paints of itself and its children, on a transparent ground: the container's own background shows
// through where the page draws nothing, as it does when the page is shown.
QPixmap snapshotOf(QWidget* page)
{
    // The pixmap is sized in device pixels and then told its ratio, so it draws sharply at the
    // page's logical size: a 200 by 100 page at ratio 2 gets 400 by 200 pixels.
    qreal const ratio = page->devicePixelRatioF();
    QPixmap pixmap(page->size() * ratio);
    // A page of empty size gives a null pixmap, which cannot be painted on; paintTransition tries
    // again at its next frame.
    if (pixmap.isNull())
        return pixmap;
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    page->render(&pixmap, QPoint(), QRegion(), QWidget::DrawChildren);
    return pixmap;
}

// A page's share of a size hint: nothing in a direction in which it asks to be ignored.
QSize countedSize(QWidget const* page, QSize size)
{
    QSizePolicy const policy = page->sizePolicy();
    return QSize(policy.horizontalPolicy() == QSizePolicy::Ignored ? 0 : size.width(),
                 policy.verticalPolicy() == QSizePolicy::Ignored ? 0 : size.height());
}

} // namespace

struct StackedWidget::Impl
{
    struct Page
    {
        int id;
        QWidget* widget;
    };

    Impl(StackedWidget* owner, Qt::Orientation orientation)
        : owner(owner), orientation(orientation), baseOrientation(orientation), progress(1.0)
    {}

    // Compares addresses only, so it also serves for a page in destruction that is by then no more
    // than a QObject. Null gives -1, since insert lets no null page in.
    int position(QObject const* widget) const
    {
        auto const found =
            std::find_if(pages.begin(), pages.end(), [widget](Page const& page) { return page.widget == widget; });
        return found == pages.end() ? -1 : int(found - pages.begin());
    }

    int positionOfId(int id) const
    {
        auto const found = std::find_if(pages.begin(), pages.end(), [id](Page const& page) { return page.id == id; });
        return found == pages.end() ? -1 : int(found - pages.begin());
    }

    // Sizes the page although it is hidden, so that a snapshot taken before it is first shown
    // already has the container's size.
    void adopt(QWidget* page) const
    {
        if (page->parentWidget() != owner)
            page->setParent(owner);
        page->setGeometry(owner->rect());
        page->hide();
    }

    int insert(int id, QWidget* page, std::optional<int> idBefore);
    void remove(QObject* page);
    void switchTo(QWidget* page, int durationMs);
    void startTransition(QWidget* from, QWidget* to, int durationMs);
    void finishTransition();
    void paintTransition();
    template <class Hint> QSize combinedHint(Hint hint) const;

    StackedWidget* const owner;
    // Guarded: the current page need not be one of the pages, and may be deleted by whoever made it.
    QPointer<QWidget> current;
    // The order gives the indexes and with them the direction of a slide. The pages belong to the
    // container as its child widgets, not to this list.
    std::vector<Page> pages;
    bool autoSetFocus = true;
    bool autoSizeForCurrentWidget = false;
    Qt::Orientation orientation;
    Qt::Orientation const baseOrientation;
    // Read only when finishTransition goes on to a page chosen meanwhile; the running slide keeps
    // the time it was started with.
    int duration = 0;
    // Positions at the start of the transition, used for the direction of the slide; -1 stands for
    // no page or one outside the list.
    int fromIndex = -1;
    int toIndex = -1;
    QPixmap fromPixmap;
    QPixmap toPixmap;
    QPointer<QWidget> fromWidget;
    QPointer<QWidget> toWidget;
    helpers::animation::Number progress;
};

// Every check comes before the first change, so a throw leaves the list and the page as they were.
// With ids 5 and 7 held, inserting before 7 gives index 1 and moves 7 to index 2; without idBefore
// the page goes last.
int StackedWidget::Impl::insert(int id, QWidget* page, std::optional<int> idBefore)
{
    if (!page)
        throw std::invalid_argument("Stacked widget cannot hold a null page.");
    if (positionOfId(id) >= 0)
        throw std::logic_error("Stacked widget already has item with this id.");
    if (this->position(page) >= 0)
        throw std::logic_error("Stacked widget already holds this page.");
    int const position = idBefore ? positionOfId(*idBefore) : int(pages.size());
    if (position < 0)
        throw std::logic_error("Stacked widget does not has item with this idBefore.");
    adopt(page);
    pages.insert(pages.begin() + position, Page{id, page});
    // A page deleted by someone else must not stay behind as a dangling entry.
    QObject::connect(page, &QObject::destroyed, owner, [this](QObject* gone) { remove(gone); });
    owner->updateGeometry();
    return position;
}

// Reached from deleteWidget with a live page and from destroyed with one whose widget part is
// gone, hence the QObject parameter. If the page was current, no other takes its place until the
// next switch.
void StackedWidget::Impl::remove(QObject* page)
{
    int const position = this->position(page);
    if (position < 0)
        return;
    pages.erase(pages.begin() + position);
    QObject::disconnect(page, &QObject::destroyed, owner, nullptr);
    // Guarded pointers are already null when destroyed arrives, but deleteWidget calls before the
    // deletion, so they are cleared by hand.
    if (current.data() == page)
        current = nullptr;
    if (fromWidget.data() == page)
        fromWidget = nullptr;
    if (toWidget.data() == page)
        toWidget = nullptr;
    owner->updateGeometry();
}

void StackedWidget::Impl::switchTo(QWidget* page, int durationMs)
{
    if (page == current)
        return;
    // A hidden container gets no paint events, so a slide would have no frames to draw.
    if (!owner->isVisible())
        durationMs = 0;
    if (page)
        adopt(page);
    duration = durationMs;
    // The page is current before the transition starts: without an animation timer a transition ends at once,
    // and its end compares what it revealed with the current page.
    QWidget* const previous = current;
    current = page;
    // With a slide from A to B running, switches to C and then D only move current; at the end of
    // the slide finishTransition goes from B to D, and C is never shown.
    if (!progress.isAnimationRunning())
        startTransition(previous, page, durationMs);
    if (page && autoSetFocus)
        page->setFocus(Qt::OtherFocusReason);
    owner->updateGeometry();
}

void StackedWidget::Impl::startTransition(QWidget* from, QWidget* to, int durationMs)
{
    fromPixmap = QPixmap();
    toPixmap = QPixmap();
    if (from)
        from->hide();
    if (durationMs <= 0) {
        fromWidget = nullptr;
        toWidget = nullptr;
        if (to)
            to->show();
        return;
    }
    // The real page stays hidden until finishTransition, as a visible child would cover what the
    // container paints.
    if (to)
        to->hide();
    fromIndex = position(from);
    toIndex = position(to);
    fromWidget = from;
    toWidget = to;
    progress.setValue(0.0);
    // Indexes and widgets must be set by now: the animation may end inside this call and run
    // finishTransition.
    progress.transToValue(1.0, durationMs);
    owner->update();
}

void StackedWidget::Impl::finishTransition()
{
    // An orientation set by changeOrientation ends here, before a follow-up starts, so the
    // follow-up already slides along the base orientation.
    orientation = baseOrientation;
    fromPixmap = QPixmap();
    toPixmap = QPixmap();
    QWidget* const revealed = toWidget;
    if (revealed)
        revealed->show();
    // Both are null when the target was removed in mid-slide while still current; the transition
    // then just ends.
    if (revealed == current) {
        fromWidget = nullptr;
        toWidget = nullptr;
    } else {
        // The current page changed while this transition ran: on to it, at the pace last asked for.
        startTransition(revealed, current, duration);
    }
    emit owner->currentTabChanged();
}

// With a travel of 200 and an eased p of 0.25 the shift is 50: going forward, the old page is at
// -50 with opacity 0.75 and the new one at 150 with 0.25; going back, they are at 50 and -150. At
// p 1 the new snapshot sits at 0, exactly where the real page then appears.
void StackedWidget::Impl::paintTransition()
{
    double const p = QEasingCurve(QEasingCurve::InOutCubic).valueForProgress(progress.currentValue());
    static int const travelLimitX = 200_dpx;
    static int const travelLimitY = 200_dpy;
    bool const horizontal = orientation == Qt::Horizontal;
    int const travel = horizontal ? std::min(owner->width(), travelLimitX) : std::min(owner->height(), travelLimitY);
    int const shift = int(travel * p);
    bool const forward = fromIndex <= toIndex;
    int const oldOffset = forward ? -shift : shift;
    int const newOffset = forward ? travel - shift : shift - travel;
    QPoint const oldAt = horizontal ? QPoint(oldOffset, 0) : QPoint(0, oldOffset);
    QPoint const newAt = horizontal ? QPoint(newOffset, 0) : QPoint(0, newOffset);

    // Taken at the first frame and kept, so a page deleted later in the slide still fades out from
    // its snapshot.
    if (fromWidget && fromPixmap.isNull())
        fromPixmap = snapshotOf(fromWidget);
    if (toWidget && toPixmap.isNull())
        toPixmap = snapshotOf(toWidget);

    QPainter painter(owner);
    painter.setOpacity(1.0 - p);
    painter.drawPixmap(oldAt, fromPixmap);
    painter.setOpacity(p);
    painter.drawPixmap(newAt, toPixmap);
}

// Takes the greatest width and the greatest height separately: hints of 100 by 40 and 60 by 80
// give 100 by 80. An invalid hint of -1 loses to the starting 0.
template <class Hint> QSize StackedWidget::Impl::combinedHint(Hint hint) const
{
    QSize combined(0, 0);
    if (!autoSizeForCurrentWidget) {
        for (Page const& page : pages)
            combined = combined.expandedTo(countedSize(page.widget, (page.widget->*hint)()));
    }
    // Counted apart because it may be outside the list; for a listed page the maximum stays the
    // same.
    if (current)
        combined = combined.expandedTo(countedSize(current, (current->*hint)()));
    return combined;
}

StackedWidget::StackedWidget(Qt::Orientation orientation, QWidget* parent)
    : QWidget(parent), d(std::make_unique<Impl>(this, orientation))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    connect(
        &d->progress, &helpers::animation::Number::valueChanged, this, [this] { update(); }, Qt::DirectConnection);
    // finishTransition runs inside the emission of finished and may start progress again from
    // there.
    connect(
        &d->progress, &helpers::animation::Number::finished, this, [this] { d->finishTransition(); },
        Qt::DirectConnection);
}

StackedWidget::~StackedWidget()
{
    // The pages go with the base class, after d: they must not report their end to it.
    for (Impl::Page const& page : d->pages)
        disconnect(page.widget, &QObject::destroyed, this, nullptr);
}

int StackedWidget::addWidget(int id, QWidget* page)
{
    return d->insert(id, page, std::nullopt);
}

int StackedWidget::insertWIdgetBefore(int id, QWidget* page, int idBefore)
{
    return d->insert(id, page, idBefore);
}

// The entry goes first, while the page is still whole, so that nothing in d refers to it once it
// is deleted. A widget made current without being added is left alone.
void StackedWidget::deleteWidget(QWidget* page)
{
    if (!page || d->position(page) < 0)
        return;
    d->remove(page);
    page->setParent(nullptr);
    delete page;
}

QWidget* StackedWidget::widgetByIndex(int index) const
{
    return index >= 0 && index < count() ? d->pages[index].widget : nullptr;
}

QWidget* StackedWidget::widgetById(int id) const
{
    return widgetByIndex(d->positionOfId(id));
}

int StackedWidget::indexOf(QWidget* page) const
{
    return page ? d->position(page) : -1;
}

int StackedWidget::idOf(QWidget* page) const
{
    int const index = indexOf(page);
    return index < 0 ? -1 : d->pages[index].id;
}

int StackedWidget::indexById(int id) const
{
    return d->positionOfId(id);
}

int StackedWidget::count() const
{
    return int(d->pages.size());
}

int StackedWidget::currentIndex() const
{
    return indexOf(d->current);
}

int StackedWidget::currentId() const
{
    return idOf(d->current);
}

QWidget* StackedWidget::currentWidget() const
{
    return d->current;
}

// Gaps are not filled: ids 2 and 7 give 8. Counting from 0 makes a list of only negative ids give
// 1.
int StackedWidget::nextFreeId() const
{
    if (d->pages.empty())
        return 1;
    int greatest = 0;
    for (Impl::Page const& page : d->pages)
        greatest = std::max(greatest, page.id);
    return greatest + 1;
}

void StackedWidget::setCurrentIndex(int index, int durationMs)
{
    if (QWidget* const page = widgetByIndex(index))
        d->switchTo(page, durationMs);
}

void StackedWidget::setCurrentId(int id, int durationMs)
{
    if (QWidget* const page = widgetById(id))
        d->switchTo(page, durationMs);
}

// Also takes a widget that was never added, which becomes a child of the container but gets no
// index or id; null leaves no page current.
void StackedWidget::setCurrentWidget(QWidget* page, int durationMs)
{
    d->switchTo(page, durationMs);
}

void StackedWidget::setAutoSetFocus(bool enabled)
{
    d->autoSetFocus = enabled;
}

void StackedWidget::setAutoSizeForCurrentWidget(bool enabled)
{
    d->autoSizeForCurrentWidget = enabled;
    updateGeometry();
}

void StackedWidget::changeOrientation(Qt::Orientation orientation)
{
    // Needs no repaint of its own, as paintTransition reads the value at each frame.
    d->orientation = orientation;
}

QSize StackedWidget::sizeHint() const
{
    return d->combinedHint(&QWidget::sizeHint);
}

QSize StackedWidget::minimumSizeHint() const
{
    return d->combinedHint(&QWidget::minimumSizeHint);
}

// A page without such a dependence answers -1, which loses to a real height: -1, 120 and 90 give
// 120. The listed pages all count here, whatever setAutoSizeForCurrentWidget chose.
int StackedWidget::heightForWidth(int width) const
{
    int height = d->current ? d->current->heightForWidth(width) : -1;
    for (Impl::Page const& page : d->pages)
        height = std::max(height, page.widget->heightForWidth(width));
    return height;
}

bool StackedWidget::hasHeightForWidth() const
{
    if (d->current && d->current->hasHeightForWidth())
        return true;
    return std::any_of(d->pages.begin(), d->pages.end(),
                       [](Impl::Page const& page) { return page.widget->hasHeightForWidth(); });
}

void StackedWidget::paintEvent(QPaintEvent* event)
{
    if (d->progress.isAnimationRunning())
        d->paintTransition();
    QWidget::paintEvent(event);
}

void StackedWidget::resizeEvent(QResizeEvent* event)
{
    for (Impl::Page const& page : d->pages)
        page.widget->setGeometry(rect());
    // A current widget outside the list would otherwise keep its old size.
    if (d->current)
        d->current->setGeometry(rect());
    QWidget::resizeEvent(event);
}

} // namespace ui::controls

#include "moc_stacked_widget.cpp"
