/*
 * Shows parts of the desktop as video sources. Each constructor asks the core's capture manager
 * for a client, hands it to the drawer in its Impl and ties the drawer to the core; play and pause
 * then switch capture, and the draw methods paint what was captured. The full-screen, screen and
 * custom-area kinds keep one fixed target and share CroppableDesktop, while the cursor kind, and
 * an application captured by area, move their client's area before each draw. Without a core or
 * manager the drawer has no client. On destruction the Impl goes before the base source, detaching
 * the drawer from its client.
 */
#include "libcore/video/source/desktop_sources.h"

#include "libcore/media/desktop/capture_manager.h"
#include "libcore/media/desktop/i_capture_client.h"
#include "libcore/media/desktop/screen_capture.h"
#include "libcore/media/desktop/window_info.h"
#include "libcore/video/desktop/capture_drawer.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/source/croppable_source_impl.h"
#include "libcore/video/source/info/application_info.h"
#include "libcore/video/source/info/cursor_area_info.h"
#include "libcore/video/source/info/custom_area_info.h"
#include "libcore/video/source/info/full_screen_info.h"
#include "libcore/video/source/info/screen_info.h"

#include <QCursor>
#include <QDebug>

namespace core::video::source {

namespace {

// Null for a missing core as well as for a core without a manager, so the constructors need a
// single test for both.
media::desktop::CaptureManager* managerOf(ICore* core)
{
    return core ? core->desktopCaptureManager() : nullptr;
}

// The result is null for a missing descriptor and for one whose class keeps the base cropInfo(),
// so CroppableSourceImpl has to be ready for null.
info::CropInfo* cropOf(info::Info* descriptor)
{
    return descriptor ? descriptor->cropInfo() : nullptr;
}

// Covers x 320 to 959 and y 240 to 719 of the desktop.
QRect const kDefaultCustomArea(320, 240, 640, 480);

// The drawer and the crop every croppable kind keeps; the client goes before the drawer.
struct CroppableDesktop : CroppableSourceImpl
{
    // The crop is a raw pointer obtained from the descriptor. DurationSource holds a shared
    // pointer to that descriptor and is destroyed after this Impl, so the descriptor outlives it.
    explicit CroppableDesktop(info::CropInfo* crop) : CroppableSourceImpl(crop) {}
    ~CroppableDesktop() override { drawer.setClient(nullptr); }

    QSize frameSize() const
    {
        // The client is asked on each call instead of caching its size. Both dimensions are -1
        // without a client, which QSize::isValid() reports as invalid, whereas a size of 0 x 0
        // would count as valid.
        media::desktop::ICaptureClient* const client = drawer.client();
        return client ? client->frameSize() : QSize(-1, -1);
    }

    desktop::CaptureDrawer drawer;
};

} // namespace

// FullScreen

struct FullScreen::Impl : CroppableDesktop
{
    using CroppableDesktop::CroppableDesktop;
};

FullScreen::FullScreen(ICore* core, QSharedPointer<info::FullScreenInfo> info, int id)
    : DurationSource(core, info, id), d(std::make_unique<Impl>(cropOf(info.data())))
{
    // The null rectangle stands for the whole desktop here; CustomArea passes a real one to the
    // same call.
    if (media::desktop::CaptureManager* const manager = managerOf(core))
        d->drawer.setClient(manager->createStaticAreaClient(QRect()));
    d->drawer.followEngine(core);
    // DurationSource starts paused, so a new source waits for play() before it captures.
    if (!isPaused())
        d->drawer.startCapturing();
    qDebug("core::video::source::FullScreen::FullScreen()");
}

FullScreen::~FullScreen()
{
    // Resetting by hand finishes the release of the client before the message below is logged.
    d.reset();
    qDebug("core::video::source::FullScreen::~FullScreen()");
}

int FullScreen::state() const
{
    // A missing client does not count as a failure, and Loading is never reported, so FactoryQueue
    // hands the source over on the tick that makes it.
    return Ready;
}

void FullScreen::play()
{
    DurationSource::play();
    // The base call returns early when already playing, but this one is made on every play().
    d->drawer.startCapturing();
}

void FullScreen::pause()
{
    // The base adds the time played so far to the position before it stops the clock.
    DurationSource::pause();
    d->drawer.pauseCapturing();
}

void FullScreen::draw(IPainter* painter, QRectF const& target, QSizeF* sourceSize, QRect* paintedRect)
{
    d->drawer.drawCapturedFrames(painter, target, d->croppedRect(), sourceSize, paintedRect);
}

void FullScreen::drawForSettingsUI(IPainter* painter, QRectF const& target, QSizeF* sourceSize)
{
    // The default crop replaces the stored one, so the settings view does not change with the
    // user's crop. No painted rectangle is reported.
    d->drawer.drawCapturedFrames(painter, target, defaultCroppedRect(), sourceSize, nullptr);
}

QSize FullScreen::frameSize() const
{
    return d->frameSize();
}

QRectF FullScreen::croppedRect() const
{
    return d->croppedRect();
}

void FullScreen::setCroppedRect(QRectF const& rect)
{
    d->setCroppedRect(rect);
}

// Screen

struct Screen::Impl : CroppableDesktop
{
    using CroppableDesktop::CroppableDesktop;
};

Screen::Screen(ICore* core, QSharedPointer<info::ScreenInfo> info, int id)
    : DurationSource(core, info, id), d(std::make_unique<Impl>(cropOf(info.data())))
{
    media::desktop::CaptureManager* const manager = managerOf(core);
    // The descriptor's name is the key that finds the display, so without a descriptor no client
    // is made and the drawer stays empty.
    if (manager && info)
        d->drawer.setClient(manager->createMonitorClient(info->name()));
    d->drawer.followEngine(core);
    if (!isPaused())
        d->drawer.startCapturing();
    qDebug("core::video::source::Screen::Screen()");
}

Screen::~Screen()
{
    d.reset();
    qDebug("core::video::source::Screen::~Screen()");
}

int Screen::state() const
{
    return Ready;
}

void Screen::play()
{
    DurationSource::play();
    d->drawer.startCapturing();
}

void Screen::pause()
{
    DurationSource::pause();
    d->drawer.pauseCapturing();
}

void Screen::draw(IPainter* painter, QRectF const& target, QSizeF* sourceSize, QRect* paintedRect)
{
    d->drawer.drawCapturedFrames(painter, target, d->croppedRect(), sourceSize, paintedRect);
}

void Screen::drawForSettingsUI(IPainter* painter, QRectF const& target, QSizeF* sourceSize)
{
    d->drawer.drawCapturedFrames(painter, target, defaultCroppedRect(), sourceSize, nullptr);
}

QSize Screen::frameSize() const
{
    return d->frameSize();
}

QRectF Screen::croppedRect() const
{
    return d->croppedRect();
}

void Screen::setCroppedRect(QRectF const& rect)
{
    d->setCroppedRect(rect);
}

// CustomArea

struct CustomArea::Impl : CroppableDesktop
{
    using CroppableDesktop::CroppableDesktop;
};

CustomArea::CustomArea(ICore* core, QSharedPointer<info::CustomAreaInfo> info, int id)
    : DurationSource(core, info, id), d(std::make_unique<Impl>(cropOf(info.data())))
{
    // The default is written into the shared descriptor itself, so its other holders see it too.
    // This has to come before the client is made from area() below, and it happens even without a
    // manager.
    if (info && !info->area().isValid())
        info->setArea(kDefaultCustomArea);
    media::desktop::CaptureManager* const manager = managerOf(core);
    // The area is read once, here; a later change to the descriptor's area does not reach this
    // client through this class.
    if (manager && info)
        d->drawer.setClient(manager->createStaticAreaClient(info->area()));
    d->drawer.followEngine(core);
    if (!isPaused())
        d->drawer.startCapturing();
    qDebug("core::video::source::CustomArea::CustomArea()");
}

CustomArea::~CustomArea()
{
    d.reset();
    qDebug("core::video::source::CustomArea::~CustomArea()");
}

int CustomArea::state() const
{
    return Ready;
}

void CustomArea::play()
{
    DurationSource::play();
    d->drawer.startCapturing();
}

void CustomArea::pause()
{
    DurationSource::pause();
    d->drawer.pauseCapturing();
}

void CustomArea::draw(IPainter* painter, QRectF const& target, QSizeF* sourceSize, QRect* paintedRect)
{
    d->drawer.drawCapturedFrames(painter, target, d->croppedRect(), sourceSize, paintedRect);
}

void CustomArea::drawForSettingsUI(IPainter* painter, QRectF const& target, QSizeF* sourceSize)
{
    d->drawer.drawCapturedFrames(painter, target, defaultCroppedRect(), sourceSize, nullptr);
}

QSize CustomArea::frameSize() const
{
    return d->frameSize();
}

QRectF CustomArea::croppedRect() const
{
    return d->croppedRect();
}

void CustomArea::setCroppedRect(QRectF const& rect)
{
    d->setCroppedRect(rect);
}

// CursorArea

struct CursorArea::Impl
{
    ~Impl()
    {
        // The drawer lets go of the client before this Impl gives up its own reference.
        drawer.setClient(nullptr);
        client.reset();
    }

    // Kept beside the drawer because setArea is called through this type. It is null without a
    // manager.
    std::shared_ptr<media::desktop::IDynamicAreaClient> client;
    desktop::CaptureDrawer drawer;
};

CursorArea::CursorArea(ICore* core, QSharedPointer<info::CursorAreaInfo> info, int id)
    : DurationSource(core, info, id), d(std::make_unique<Impl>())
{
    if (media::desktop::CaptureManager* const manager = managerOf(core)) {
        d->client = manager->createDynamicAreaClient();
        d->drawer.setClient(d->client);
    }
    d->drawer.followEngine(core);
    if (!isPaused())
        d->drawer.startCapturing();
    qDebug("core::video::source::CursorArea::CursorArea()");
}

CursorArea::~CursorArea()
{
    d.reset();
    qDebug("core::video::source::CursorArea::~CursorArea()");
}

int CursorArea::state() const
{
    return Ready;
}

void CursorArea::play()
{
    DurationSource::play();
    d->drawer.startCapturing();
}

void CursorArea::pause()
{
    DurationSource::pause();
    d->drawer.pauseCapturing();
}

// Centres an area of the target's size on the pointer, then shifts it back at the desktop's edges
// without shrinking it. For a 640 x 360 target, a 1920 x 1080 desktop at (0, 0) and the pointer at
// (1900, 100), x starts at 1581 and the right edge is cut from 2221 to 1920, so the left becomes
// 1280; y starts at -79 and is raised to 0. The result is (1280, 0, 640 x 360).
QRect CursorArea::areaAroundPointer(QPoint const& pointer, QRectF const& target, QRect const& desktop)
{
    int const left = qRound(target.left());
    int const top = qRound(target.top());
    // Both edges are rounded and then subtracted, so the width matches the pixels between them. A
    // left of 10.4 and a width of 100.3 give 111 - 10 = 101, where rounding the width alone would
    // give 100.
    int const width = qRound(target.left() + target.width()) - left;
    int const height = qRound(target.top() + target.height()) - top;
    int x = pointer.x() - (width - 1) / 2;
    x = std::max(x, desktop.left());
    // QRect::right() is the last column inside the rectangle, so 1 is added to get the exclusive
    // edge.
    int const right = std::min(x + width, desktop.right() + 1);
    int y = pointer.y() - (height - 1) / 2;
    y = std::max(y, desktop.top());
    int const bottom = std::min(y + height, desktop.bottom() + 1);
    return QRect(right - width, bottom - height, width, height);
}

void CursorArea::drawAroundPointer(IPainter* painter, QRectF const& target, QSizeF* sourceSize, QRect* paintedRect)
{
    // Returning here leaves sourceSize and paintedRect as the caller set them.
    if (!d->client)
        return;
    // The area is set anew for every draw, before the frames are drawn, so that the picture
    // follows the pointer.
    d->client->setArea(areaAroundPointer(QCursor::pos(), target, helpers::fullScreenRect()));
    d->drawer.drawCapturedFrames(painter, target, defaultCroppedRect(), sourceSize, paintedRect);
}

void CursorArea::draw(IPainter* painter, QRectF const& target, QSizeF* sourceSize, QRect* paintedRect)
{
    drawAroundPointer(painter, target, sourceSize, paintedRect);
}

void CursorArea::drawForSettingsUI(IPainter* painter, QRectF const& target, QSizeF* sourceSize)
{
    drawAroundPointer(painter, target, sourceSize, nullptr);
}

// Application

class Application::Impl : public QObject, public CroppableSourceImpl
{
public:
    // This is a QObject so that it can receive the source's signal; Qt drops the connection when
    // it is destroyed.
    Impl(Application* source, info::CropInfo* crop, int window)
        : CroppableSourceImpl(crop), owner(source), windowNumber(window)
    {}

    ~Impl() override
    {
        drawer.setClient(nullptr);
        areaClient.reset();
        windowClient.reset();
    }

    // An inactive source keeps its client but puts it in preview mode; becoming active ends that
    // mode.
    void onSourceActiveChanged(bool active)
    {
        if (media::desktop::ICaptureClient* const client = drawer.client())
            client->setPreviewMode(!active);
    }

    Application* const owner;
    int const windowNumber;
    // At most one of the two clients is set, and which one it is decides how state() and
    // drawWindow() work.
    std::shared_ptr<media::desktop::IDynamicAreaClient> areaClient;
    std::shared_ptr<media::desktop::ICaptureClient> windowClient;
    desktop::CaptureDrawer drawer;
};

Application::Application(ICore* core, QSharedPointer<info::ApplicationInfo> info, int id)
    : DurationSource(core, info, id),
      d(std::make_unique<Impl>(this, cropOf(info.data()), info ? int(info->window()) : 0))
{
    if (media::desktop::CaptureManager* const manager = managerOf(core)) {
        // A missing descriptor takes the window branch, with window number 0.
        if (info && info->isCapturedByArea()) {
            d->areaClient = manager->createDynamicAreaClient();
            d->drawer.setClient(d->areaClient);
        } else {
            d->windowClient = manager->createAppWindowClient(d->windowNumber);
            d->drawer.setClient(d->windowClient);
        }
    }
    d->drawer.followEngine(core);
    connect(this, &Source::activeChanged, d.get(), &Impl::onSourceActiveChanged);
    qDebug("core::video::source::Application::Application()");
}

Application::~Application()
{
    d.reset();
    qDebug("core::video::source::Application::~Application()");
}

int Application::state() const
{
    // Unlike the other kinds here, having no client at all counts as failed.
    if (d->windowClient)
        return d->windowClient->isValid() ? Ready : Failed;
    if (d->areaClient)
        return d->areaClient->isValid() ? Ready : Failed;
    return Failed;
}

void Application::play()
{
    // The base play() is not called, so isPaused() stays true during capture and cannot tell
    // whether capture is running.
    d->drawer.startCapturing();
}

void Application::pause()
{
    d->drawer.pauseCapturing();
}

void Application::drawWindow(IPainter* painter, QRectF const& target, QRectF const& crop, QSizeF* sourceSize,
                             QRect* paintedRect)
{
    if (d->areaClient) {
        // The bounds are looked up on each draw so that the area follows a window that is moved or
        // resized.
        media::desktop::WindowInfo const window =
            media::desktop::getWindowInfo(d->windowNumber, media::desktop::IncludeVisibleBounds);
        // Nothing is drawn for a window that is off screen or has no valid bounds, since its old
        // place on the desktop may show something else.
        if (!window.visibleBounds.isValid() || !window.onScreen)
            return;
        d->areaClient->setArea(window.visibleBounds);
    }
    d->drawer.drawCapturedFrames(painter, target, crop, sourceSize, paintedRect);
}

void Application::draw(IPainter* painter, QRectF const& target, QSizeF* sourceSize, QRect* paintedRect)
{
    drawWindow(painter, target, d->croppedRect(), sourceSize, paintedRect);
}

void Application::drawForSettingsUI(IPainter* painter, QRectF const& target, QSizeF* sourceSize)
{
    drawWindow(painter, target, defaultCroppedRect(), sourceSize, nullptr);
}

QSize Application::frameSize() const
{
    // The same rule as in CroppableDesktop, repeated because this Impl does not derive from it.
    media::desktop::ICaptureClient* const client = d->drawer.client();
    return client ? client->frameSize() : QSize(-1, -1);
}

QRectF Application::croppedRect() const
{
    return d->croppedRect();
}

void Application::setCroppedRect(QRectF const& rect)
{
    d->setCroppedRect(rect);
}

} // namespace core::video::source

#include "moc_desktop_sources.cpp"
