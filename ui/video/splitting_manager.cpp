/*
 * Splits a widget's height between a top and a bottom part with a draggable splitter between them.
 * The Impl is the widget's layout: Qt calls its setGeometry(), which turns the stored ratio, the
 * parts' minimum heights and the bottom's size hint into two heights. Dragging changes and stores
 * the ratio and asks for a new layout. Locking can also request a one-time change of the window's
 * height; the layout pass that carries it out may then ignore other heights until the expected one
 * arrives or a timer gives up.
 */
#include "ui/video/splitting_manager.h"

#include "ui/common/types/dpi.h"
#include "ui/controls/moving_splitter.h"
#include "ui/main/main_window.h"
#include "ui/settings/main_widget_settings.h"
#include "ui/settings/settings.h"

#include <QLayout>
#include <QPointer>
#include <QTimer>
#include <QVector>
#include <QWidgetItem>

#include <algorithm>
#include <cmath>

namespace ui::video {

namespace {

using ui::common::types::DPIY;

constexpr double defaultRatio = 0.7;
// A window resize that never reaches the height it asked for (the screen holds it back, the window manager refuses
// it) would otherwise freeze the layout; after this long the split is laid out for the height the window has.
constexpr int adjustmentPatienceMs = 500;

// A damaged store must not make one part vanish for good: anything outside (0, 1) reads as the default.
double storedRatio(ui::settings::MainWidgetSettings const* settings)
{
    double const ratio = settings ? settings->getSplittingManagerSizeRatio() : defaultRatio;
    return std::isfinite(ratio) && ratio > 0.0 && ratio < 1.0 ? ratio : defaultRatio;
}

// Asking for height -1 gets the least height the widget accepts at this width. A widget that is
// gone counts as 0.
int smallestHeight(QWidget* widget, int width)
{
    return widget ? QLayout::closestAcceptableSize(widget, QSize(width, -1)).height() : 0;
}

} // namespace

class SplittingManager::Impl : public QLayout
{
public:
    Impl(SplittingManager* owner, QWidget* top, QWidget* bottom, ui::settings::MainWidgetSettings* settings,
         ui::main::MainWindow* window)
        : QLayout(), owner(owner), settings(settings), window(window), ratio(storedRatio(settings)), top(top),
          bottom(bottom)
    {
        patience.setSingleShot(true);
        patience.setInterval(adjustmentPatienceMs);
        QObject::connect(&patience, &QTimer::timeout, this, &Impl::giveUpWaiting);
    }

    ~Impl() override
    {
        // The layout owns its items but not their widgets, which are children of the owner.
        while (QLayoutItem* const item = takeAt(0))
            delete item;
    }

    void addItem(QLayoutItem* item) override
    {
        // Keeps the top part first whatever the order of adding; setGeometry() relies on it when
        // it looks for a hidden part.
        if (item && item->widget() && item->widget() == top)
            items.prepend(item);
        else
            items.append(item);
    }

    QLayoutItem* itemAt(int index) const override
    {
        return index >= 0 && index < items.size() ? items.at(index) : nullptr;
    }

    QLayoutItem* takeAt(int index) override
    {
        return index >= 0 && index < items.size() ? items.takeAt(index) : nullptr;
    }

    int count() const override { return items.size(); }

    QSize sizeHint() const override { return QSize(-1, -1); }

    QSize minimumSize() const override
    {
        int height = 0;
        // A hidden part's item is empty and adds nothing, so hiding a part lowers the minimum.
        for (QLayoutItem* const item : items)
            height += item->isEmpty() ? 0 : item->minimumSize().height();
        // No constraint on the width; 0 rather than -1, which a top-level owner would refuse as its minimum.
        return QSize(0, height);
    }

    void setGeometry(QRect const& r) override
    {
        QLayout::setGeometry(r);
        // Kept even when this pass returns early, so that giveUpWaiting() can lay out the latest
        // rectangle.
        lastRect = r;
        if (!top || !bottom)
            return;
        int const S = splitterThickness();
        // The height the two parts share. All heights below, the expected one included, leave out
        // the splitter.
        int A = r.height() - S;

        // While a requested window height is awaited, passes with any other height are skipped, so
        // the parts do not jump about on the way to it.
        if (expectedHeight >= 0) {
            if (A != expectedHeight)
                return;
            expectedHeight = -1;
            patience.stop();
        }

        int const tMin = smallestHeight(top, r.width());
        int const bMin = std::max(0, smallestHeight(bottom, r.width()));
        int const t0 = std::max(0, tMin);

        // With a maximized window the request stays pending until a pass finds the window no
        // longer maximized.
        if (adjustOnce) {
            if (window && !window->isMaximized()) {
                adjustOnce = false;
                // The top widget is laid out S taller than its share, with the splitter over its
                // last rows, hence the subtraction.
                int const T = top->height() - S;
                int D = 0;
                if (!locked) {
                    // Looks for the total at which the top keeps its height and still matches the
                    // ratio. With T = 300 and a ratio of 0.5, W is 600; if A is 450, the window is
                    // asked for 150 more. A bottom minimum of 400 would raise W to 700.
                    double W = std::ceil(T / ratio);
                    if (W - T < bMin)
                        W = T + bMin;
                    W = std::max(W, double(tMin + bMin));
                    D = int(W - A);
                    expectedHeight = int(W);
                    patience.start();
                } else {
                    // Locked, the bottom goes to its minimum and the window takes up the
                    // difference. No height is awaited, so the adjustment is over within this
                    // pass.
                    D = bMin - bottom->height();
                }
                window->adjustGeometryLater(0, 0, 0, D);
                adjusting = true;
                A += D;
            }
        }

        int t = std::max(int(A * ratio), t0);
        // During an adjustment the top keeps its present height instead of following the ratio;
        // the flag falls once no height is awaited.
        if (adjusting) {
            t = top->height() - S;
            if (expectedHeight < 0)
                adjusting = false;
        }
        int b = std::max(A - t, bMin);

        // The bottom gets no more than its size hint, and the top takes the rest: with A = 1000, b
        // = 500 and a hint of 200, the top gets 800. A hint of 0 or less sets no limit.
        int const hint = bottom->sizeHint().height();
        if (hint > 0) {
            b = std::min(b, hint);
            if (t + b < A)
                t = A - b;
        }

        // A bottom minimum can push the sum past A. The top gives way first, down to its own
        // minimum: A = 400, t = 280 and b = 200 exceed by 80, so t becomes 200.
        if (t + b > A) {
            int const e = t + b - A;
            if (t <= t0)
                b = std::max(b - e, bMin);
            else
                t = std::max(t - e, t0);
        }
        // Both minimums together do not fit. The smaller part keeps at most half, and the other
        // gets what is left.
        if (t + b > A) {
            int const half = A / 2;
            if (b < t) {
                b = std::min(b, half);
                t = A - b;
            } else {
                t = std::min(t, half);
                b = A - t;
            }
        }

        int topHeight = t;
        int bottomHeight = b;
        // A hidden part gives all its height to the other one.
        if (items.size() >= 1 && items.first()->widget() && items.first()->widget()->isHidden()) {
            topHeight = 0;
            bottomHeight = A;
        } else if (items.size() >= 1 && items.last()->widget() && items.last()->widget()->isHidden()) {
            topHeight = A;
            bottomHeight = 0;
        }
        // A rectangle lower than the splitter makes A negative, and heights must not be.
        topHeight = std::max(0, topHeight);
        bottomHeight = std::max(0, bottomHeight);

        // The widgets themselves, not their items: an item would hold a widget to its size hint or size policy,
        // while the split decides the heights.
        top->setGeometry(QRect(r.left(), r.top(), r.width(), topHeight + S));
        if (splitter) {
            splitter->setGeometry(QRect(r.left(), r.top() + topHeight, r.width(), S));
            // Raised because it overlaps the top widget, which would otherwise cover it.
            splitter->raise();
        }
        bottom->setGeometry(QRect(r.left(), r.top() + topHeight + S, r.width(), bottomHeight));
    }

    int splitterThickness() const { return int(DPIY(2)); }

    void splitterRequestMoving(int y)
    {
        int const H = owner->height();
        int const width = owner->width();
        if (H <= 0)
            return;
        double next = double(y) / H;
        // Moving up stops at the top's minimum and moving down at the bottom's. At H = 1000 and a
        // ratio of 0.7, a drag to 900 with a bottom minimum of 200 ends at 0.8.
        if (next < ratio)
            next = std::max(next, double(smallestHeight(top, width)) / H);
        else
            next = std::min(next, 1.0 - double(std::max(0, smallestHeight(bottom, width))) / H);
        // A minimum taller than the whole widget must not push the ratio out of the range that reads back.
        next = std::clamp(next, 0.01, 0.99);
        ratio = next;
        if (settings)
            settings->setSplittingManagerSizeRatio(ratio);
        update();
    }

    void giveUpWaiting()
    {
        if (expectedHeight < 0)
            return;
        // Both states are cleared before laying out again: a height still awaited would make
        // setGeometry() return early, and the adjusting flag would override the ratio.
        expectedHeight = -1;
        adjusting = false;
        if (lastRect.isValid())
            setGeometry(lastRect);
    }

    SplittingManager* const owner;
    ui::settings::MainWidgetSettings* const settings;
    ui::main::MainWindow* const window;
    double ratio;
    // Guarded pointers turn null when a widget is deleted elsewhere; setGeometry() then stops or
    // leaves out the splitter.
    QPointer<ui::controls::MovingSplitter> splitter;
    QPointer<QWidget> top;
    QPointer<QWidget> bottom;
    QVector<QLayoutItem*> items;
    bool adjusting = false;
    bool adjustOnce = false;
    // Below 0 when no window height is awaited.
    int expectedHeight = -1;
    bool locked = false;
    QTimer patience;
    QRect lastRect;
};

SplittingManager::SplittingManager(QWidget* top, QWidget* bottom, settings::Settings* settings,
                                   main::MainWindow* window)
    : QWidget(nullptr), d(new Impl(this, top, bottom, settings ? settings->mainWidgetSettings() : nullptr, window))
{
    d->splitter = new ui::controls::MovingSplitter(this);
    d->splitter->setFixedHeight(d->splitterThickness());
    d->splitter->setCursor(Qt::SizeVerCursor);
    QObject::connect(d->splitter, &ui::controls::MovingSplitter::requestMoveTo, d,
                     [this](int y) { d->splitterRequestMoving(y); });
    d->addWidget(d->splitter);
    // Makes the widget the layout's owner, so the parts added next become its children.
    setLayout(d);
    d->addWidget(top);
    // Added last because the layout appends it, and the last item is taken for the bottom part.
    d->addWidget(bottom);
    d->splitter->show();
}

// The layout (the Impl) belongs to the widget and goes with it.
SplittingManager::~SplittingManager() = default;

void SplittingManager::lockBottomPart(bool locked, bool adjustWindowOnce)
{
    d->splitter->setEnabled(!locked);
    d->locked = locked;
    // Just noted here and carried out by a later layout pass. Another call before that replaces
    // the request.
    d->adjustOnce = adjustWindowOnce;
}

QWidget* SplittingManager::topWidget() const
{
    return d->top;
}

QWidget* SplittingManager::bottomWidget() const
{
    return d->bottom;
}

QWidget* SplittingManager::splitter() const
{
    return d->splitter;
}

double SplittingManager::sizeRatio() const
{
    // The wanted share, which minimums, the size hint or a hidden part can make differ from the
    // heights on screen.
    return d->ratio;
}

} // namespace ui::video
