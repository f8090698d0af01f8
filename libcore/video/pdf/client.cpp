/*
 * Moves a view rectangle over the pages of a document, in the document's scaled pixels. Scrolling,
 * paging, zooming, rotating and a new frame or layer size alter viewRect first and then go through
 * applyView, which puts it back within bounds, passes it to the document and signals the change.
 * The frame size comes from the core, and page changes arrive through a notifier shared with the
 * document.
 */
#include "libcore/video/pdf/client.h"

#include "libcore/media/i_video_sample.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/pdf/notifier.h"

#include <QSize>

#include <algorithm>
#include <cmath>
#include <limits>

namespace core::video::pdf {

// A QObject so that it can be the context of the core's frame-size connection, which then ends
// with it.
class Client::Impl : public QObject
{
public:
    Client* const owner;
    ICore* const core;
    std::shared_ptr<IDocument> const document;
    std::shared_ptr<Notifier> const notifier = std::make_shared<Notifier>();
    QRect viewRect{0, 0, 0, 0}; // left 0, top 0, right -1, bottom -1
    QRectF layerGeometry{0, 0, 1, 1};
    double minScaleFactor = 0.3;
    double maxScaleFactor = 4.0;

    Impl(Client* client, ICore* videoCore, std::shared_ptr<IDocument> doc)
        : owner(client), core(videoCore), document(std::move(doc))
    {}

    QSize currentFrameSize() const { return core ? core->frameSize() : QSize(); }

    // Keeps the top-left corner; the -1 is there because QRect's right and bottom are inclusive. A
    // 1920-wide frame with a layer width of 0.5 gives a view 960 wide. The position is not bounded
    // here, so applyView must follow.
    void sizeViewFrom(QSize const& frame)
    {
        viewRect.setRight(viewRect.left() + int(frame.width() * layerGeometry.width()) - 1);
        viewRect.setBottom(viewRect.top() + int(frame.height() * layerGeometry.height()) - 1);
    }

    // With a page 1000 wide and a view of 600, left may lie in -200..200; with a document 3000
    // high and a view of 720, top may lie in 0..2280. A page or document smaller than the view
    // pins that coordinate to 0. The signal is sent even when nothing moved.
    void applyView()
    {
        int const pageWidth = document->pageRect(document->currentPageIndex()).width();
        int const viewWidth = viewRect.width();
        int left = viewRect.left();
        if (viewWidth > pageWidth) {
            left = 0;
        } else {
            // 0 or negative: the page is as wide as the view or wider, and may be scrolled to either side.
            int const half = (viewWidth - pageWidth) / 2;
            left = std::clamp(left, half, -half);
        }
        viewRect.moveLeft(left);

        int const height = document->documentHeight();
        int const viewHeight = viewRect.height();
        int const lowest = height - viewHeight;
        viewRect.moveTop(lowest < 0 ? 0 : std::clamp(viewRect.top(), 0, lowest));

        document->setViewRect(viewRect);
        emit owner->viewRectChanged();
    }

    void onFrameSizeChanged(QSize const& given)
    {
        QSize frame = given;
        if ((frame.width() == 0 && frame.height() == 0) || frame.width() < 0 || frame.height() < 0)
            frame = currentFrameSize();
        sizeViewFrom(frame);
        // Needed although setScaleFactor also calls applyView: it returns early when the scale
        // stays the same, and the new size would not reach the document.
        applyView();

        double const viewHeight = viewRect.height();
        // The scale keeps its relative place in a range that grows with the view height. From 720
        // to 1080 the range goes from 1..4 to 1.5..6, so a scale of 2, a third of the way up,
        // becomes 3.
        double const oldMin = minScaleFactor;
        double const oldMax = maxScaleFactor;
        minScaleFactor = viewHeight / 720.0;
        maxScaleFactor = 4.0 * viewHeight / 720.0;
        double const current = document->scaleFactor();
        // A range of no width (a view of no height) has no position to carry over.
        double const mapped =
            oldMax - oldMin > 0
                ? (current - oldMin) / (oldMax - oldMin) * (maxScaleFactor - minScaleFactor) + minScaleFactor
                : minScaleFactor;
        setScaleFactor(mapped, QPointF(0.5, 0.5));
    }

    // The anchor is a fraction of the view. The search runs from the current page downwards, and
    // each band includes the gap above its page; when no band matches, the current page is used.
    int pageUnder(QPointF const& anchor) const
    {
        int const current = document->currentPageIndex();
        int const count = document->pageCount();
        if (current >= count)
            return current;
        QPointF const point(anchor.x() * viewRect.width(), viewRect.top() + anchor.y() * viewRect.height());
        double const margin = document->pageSpacing() * document->scaleFactor();
        for (int i = std::max(current, 0); i < count; ++i) {
            QRect const page = document->pageRect(i);
            QRectF const band(0, page.top() - margin, viewRect.width(), page.height() + margin);
            if (band.contains(point))
                return i;
        }
        return current;
    }

    void setScaleFactor(double requested, QPointF const& anchor)
    {
        double const scale = std::clamp(requested, minScaleFactor, maxScaleFactor);
        if (std::abs(scale - document->scaleFactor()) < std::numeric_limits<double>::epsilon())
            return;
        // The page is found and measured before the document takes the new scale, since both steps
        // need the old layout.
        int const page = pageUnder(anchor);
        QRect const before = document->pageRect(page);
        document->setScaleFactor(scale);
        QRect const after = document->pageRect(page);

        double const oldBottom = before.bottom();
        double const newTop = after.top();
        double const newBottom = after.bottom();
        // A document without pages has nothing to keep in place (and a bottom row of 0 would divide by zero).
        if (newBottom != 0) {
            // The view top moves by the shift of the page's bottom times the anchor's share of the
            // way to it. A first page growing from 1000 to 2000 rows with anchor.y 0.5 moves the
            // view down by 500.
            double const top =
                viewRect.top() + (newBottom - oldBottom) * (((newBottom - newTop) * anchor.y() + newTop) / newBottom);
            viewRect.moveTop(int(top));
        }

        int const newWidth = after.width();
        int const viewWidth = viewRect.width();
        if (newWidth > viewWidth) {
            // A centred anchor leaves left alone. If the page grows from 600 to 1200 in a view of
            // 800 and anchor.x is 0.75, left moves by 600 * 0.25 = 150, within limits of
            // -200..200.
            double left = viewRect.left() + (newWidth - before.width()) * (anchor.x() - 0.5);
            left = std::clamp(left, (viewWidth - newWidth) * 0.5, (newWidth - viewWidth) * 0.5);
            viewRect.moveLeft(int(left));
        }
        applyView();
        emit owner->scaleFactorChanged();
    }

    // Keeps the view top at the same relative height on the current page, measured from its
    // bottom. On a page of rows 0..999 a top of 249 gives the ratio -0.75; if the page then has
    // rows 0..599, top becomes 599 - 450 = 149.
    void setRotation(Rotation rotation)
    {
        if (rotation == document->rotation())
            return;
        int const page = document->currentPageIndex();
        QRect const before = document->pageRect(page);
        // A document that failed to open has only the null rectangle, of no height: the view stays where it is.
        double const ratio = before.height() > 0 ? double(viewRect.top() - before.bottom()) / before.height() : 0;
        document->setRotation(rotation);
        QRect const after = document->pageRect(page);
        if (before.height() > 0)
            viewRect.moveTop(int(after.bottom() + after.height() * ratio));
        applyView();
        emit owner->rotationChanged();
    }

    // An index out of range goes to the nearest page. applyView may pull the top back: a last page
    // starting at 2500 in a document 3000 high, with a view of 720, ends with top 2280.
    void moveToPage(int index)
    {
        int const last = document->pageCount() - 1;
        int const page = index < 0 ? 0 : std::min(index, std::max(last, 0));
        viewRect.moveTop(document->pageRect(page).top());
        sizeViewFrom(currentFrameSize());
        applyView();
    }
};

Client::Client(ICore* core, std::shared_ptr<IDocument> document)
    : d(std::make_unique<Impl>(this, core, std::move(document)))
{
    d->document->setNotifier(d->notifier);
    if (core)
        connect(core, &ICore::frameSizeChanged, d.get(), [this](QSize const& size) { d->onFrameSizeChanged(size); });
    connect(d->notifier.get(), &Notifier::currentPageChanged, this, &Client::currentPageChanged);
    // The first layout, run once the notifier is in place, gives the document its view rectangle
    // without waiting for a signal from the core.
    d->onFrameSizeChanged(d->currentFrameSize());
}

Client::~Client() = default;

int Client::state() const
{
    return d->document->state();
}

int Client::error() const
{
    return d->document->error();
}

std::shared_ptr<media::IVideoSample> Client::sample() const
{
    return d->document->sample();
}

void Client::startRender()
{
    d->document->startRender();
}

void Client::stopRender()
{
    d->document->stopRender();
}

Rotation Client::rotation() const
{
    return d->document->rotation();
}

double Client::scaleFactor() const
{
    return d->document->scaleFactor();
}

int Client::documentHeight() const
{
    return d->document->documentHeight();
}

int Client::pageCount() const
{
    return d->document->pageCount();
}

int Client::currentPageIndex() const
{
    return d->document->currentPageIndex();
}

QRect Client::viewRect() const
{
    return d->viewRect;
}

double Client::minScaleFactor() const
{
    return d->minScaleFactor;
}

double Client::maxScaleFactor() const
{
    return d->maxScaleFactor;
}

void Client::setRotation(Rotation rotation)
{
    d->setRotation(rotation);
}

void Client::setScaleFactor(double scale, QPointF const& anchor)
{
    d->setScaleFactor(scale, anchor);
}

// A relative move that follows a drag: a y of 30 takes top from 100 to 70. Overshoot is cut off by
// applyView and not remembered.
void Client::scrollTo(QPoint const& displacement)
{
    d->viewRect.translate(-displacement.x(), -displacement.y());
    d->applyView();
}

void Client::scrollToX(int dx)
{
    d->viewRect.translate(-dx, 0);
    d->applyView();
}

void Client::scrollToY(int dy)
{
    d->viewRect.translate(0, -dy);
    d->applyView();
}

void Client::moveToPage(int index)
{
    d->moveToPage(index);
}

void Client::nextPage()
{
    int const current = d->document->currentPageIndex();
    int const last = d->document->pageCount() - 1;
    // On the last page the index stays there. Without pages last is -1, which moveToPage turns
    // into 0.
    d->moveToPage(current < -1 ? 0 : std::min(current + 1, last));
}

void Client::prevPage()
{
    int const current = d->document->currentPageIndex();
    d->moveToPage(current < 1 ? 0 : current - 1);
}

// Only the width and height of the geometry count here, as shares of the frame. The scale limits
// are left alone; onFrameSizeChanged is what works them out.
void Client::setLayerGeometry(QRectF const& geometry)
{
    if (geometry == d->layerGeometry)
        return;
    d->layerGeometry = geometry;
    d->sizeViewFrom(d->currentFrameSize());
    d->applyView();
}

} // namespace core::video::pdf

#include "moc_client.cpp"
