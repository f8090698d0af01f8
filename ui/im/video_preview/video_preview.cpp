/*
 * Shows the video of one contact's call inside a widget that is visible only while there is
 * something to show. Setting a contact attaches a view of its line, and that view's state changes
 * drive the rest: a shown state creates the control bar and the renderer and starts the timer, any
 * other stops the timer and removes both. Frames are pulled, not pushed: each tick asks the
 * renderer to update, and the renderer's preparer fetches the view's current picture. Whether a
 * renderer exists is also what the size hints go by.
 */
#include "ui/im/video_preview/video_preview.h"

#include "core/facade/calls.h"
#include "libcore/im/contact.h"
#include "ui/common/types/dpi.h"
#include "ui/im/renderer/image_sample_renderer.h"
#include "ui/im/renderer/metal/sample_renderer.h"
#include "ui/im/renderer/opengl/sample_renderer.h"
#include "ui/im/video_call/control_panel.h"
#include "ui/im/video_call/fullscreen_manager.h"
#include "ui/im/video_preview/fitted_rect.h"

#include <QPaintEvent>
#include <QPainter>
#include <QTimer>

namespace ui::im {

namespace {

using core::facade::CallView;

// Milliseconds between updates, so at most 20 a second.
constexpr int refreshMs = 50;
constexpr int maximumWidthPoints = 900;
// Twice the resize border of the messaging main widget, which lies round the preview on both sides.
constexpr int resizeBorders = 12;
QColor const groundColor(0x2a, 0x31, 0x37);

// An ended call stays shown only if it failed; every state other than NoCall and Ended is shown
// whatever its status.
bool isShownState(int state, int status)
{
    if (state == CallView::NoCall)
        return false;
    return state != CallView::Ended || status == CallView::Failed;
}

} // namespace

class VideoPreview::Impl
{
public:
    // The render type is read once, so later renderers use the same back-end. Without a calls
    // facade it is Software.
    Impl(VideoPreview* preview, core::facade::Calls* calls, video_call::FullscreenManager* fullscreen)
        : preview(preview), calls(calls), fullscreen(fullscreen),
          maximumWidth(ui::common::types::DPIX(maximumWidthPoints)),
          renderType(calls ? calls->renderType() : core::facade::Calls::Software)
    {
        timer.setInterval(refreshMs);
        QObject::connect(&timer, &QTimer::timeout, preview, [this] { updateTimerTick(); });
    }

    ~Impl()
    {
        // The renderer goes first, because its removal still tells the view that images are no
        // longer needed.
        destroyRenderer();
        view.reset();
    }

    void setContact(std::shared_ptr<core::im::Contact> const& next)
    {
        // Setting the same contact again keeps the running view and renderer.
        if (next == contact)
            return;
        if (view) {
            // The preview is the context of the connection made below, so this cuts exactly the
            // old line's reports to it.
            QObject::disconnect(view.get(), nullptr, preview, nullptr);
            // The bar keeps a guarded pointer, but it is to act on the new line from now on.
            if (panel)
                panel->setHandler(nullptr);
            view.reset();
        }
        contact = next;
        if (contact && calls)
            view = calls->attach(contact->id());
        if (panel)
            panel->setHandler(view.get());
        if (view) {
            QObject::connect(view.get(), &CallView::stateChanged, preview,
                             [this](int state, int status) { stateChanged(state, status); });
            // The signal brings only changes made after the connection, so the state the line is
            // already in is applied by hand.
            stateChanged(view->state(), view->status());
        } else {
            // No line to follow (no contact, or one the facade does not know): nothing is shown, and the main widget
            // hears that there is no call rather than keeping the last contact's.
            stateChanged(CallView::NoCall, CallView::NoError);
        }
    }

    void stateChanged(int state, int status)
    {
        bool const shown = view && isShownState(state, status);
        preview->setVisible(shown);
        // The height rule depends on the renderer, which is created or removed further down. This
        // only requests a new layout, which Qt does on a later event.
        preview->updateGeometry();
        if (shown) {
            // Moving between shown states, such as from connecting to connected, keeps the
            // existing bar and renderer.
            if (!panel)
                createControlPanel();
            // Starting a running timer would begin its interval anew and delay the next update.
            if (!timer.isActive())
                timer.start();
        } else {
            timer.stop();
            destroyRenderer();
        }
        // Checked again because hiding has just cleared the pointer.
        if (panel)
            panel->showLoadingAnimation(state == CallView::Connecting);
        // Sent last, so listeners find the visibility and the renderer already matching the state.
        emit preview->videoCallStateChanged(state, status);
    }

    void createControlPanel()
    {
        // The bar has to exist before the renderer is made, since createRenderer hands it over.
        panel = new video_call::ControlPanel(false);
        panel->setHandler(view.get());
        QObject::connect(panel, &video_call::ControlPanel::fullscreenClicked, preview,
                         [this] { onFullscreenClicked(); });
        createRenderer();
    }

    void createRenderer()
    {
        if (renderer)
            return;
        bool const cpuFrames = renderType == core::facade::Calls::Software;
        // Only the software path reads currentImage(), so only it asks the view for images;
        // destroyRenderer withdraws the request.
        if (view)
            view->setNeedImage(cpuFrames);
        renderer = makeRenderer();
        // Set before the widget is shown, so that its first drawing already has a source of items.
        renderer->preparer = makePreparer(cpuFrames);
        renderer->setControlPanel(panel);
        QWidget* widget = renderer->widget();
        widget->setParent(preview);
        widget->setGeometry(rendererRect());
        widget->show();
    }

    // The renderer of the back-end the video core runs on; its widget becomes the preview's child.
    controls7::ISampleRenderer* makeRenderer() const
    {
        switch (renderType) {
        case core::facade::Calls::Vulkan: {
            auto* vulkan = new controls7::metal::SampleRenderer(preview, calls, true);
            vulkan->name = QStringLiteral("VideoPreview::MetalRenderer");
            return vulkan;
        }
        case core::facade::Calls::OpenGL: {
            auto* gl = new controls7::gl::SampleRenderer();
            gl->name = QStringLiteral("VideoPreview::GLRenderer");
            return gl;
        }
        default:
            return new controls7::ImageSampleRenderer();
        }
    }

    void destroyRenderer()
    {
        if (renderer) {
            // The widget lives on until the event loop deletes it, and the preparer holds a
            // pointer to this object, so it is dropped now.
            renderer->preparer = nullptr;
            QWidget* widget = renderer->widget();
            widget->hide();
            // The bar lies inside the renderer's widget and goes with it.
            widget->deleteLater();
            renderer = nullptr;
            panel = nullptr;
        }
        if (view)
            view->setNeedImage(false);
    }

    // The returned function gives one item for the requested size: noise over the whole area, or
    // the picture once there is one with a non-empty size. A 640x480 frame in 400x225 is drawn 300
    // wide, from x 50 to 350.
    controls7::ISampleRenderer::Preparer makePreparer(bool cpuFrames) const
    {
        return [this, cpuFrames](QSize const& size) {
            QList<controls7::SampleRendererItem> items;
            if (!view)
                return items;
            controls7::SampleRendererItem item;
            item.kind = controls7::SampleRendererItem::Noise;
            item.rect = QRectF(0, 0, size.width(), size.height());
            std::shared_ptr<core::media::IVideoSample> frame;
            if (cpuFrames)
                frame = view->currentImage();
            else
                frame = view->currentFrame();
            if (frame && !frame->size().isEmpty()) {
                item.kind = controls7::SampleRendererItem::Sample;
                item.sample = frame;
                item.rect = fittedRect(QSizeF(frame->size()), QSizeF(size));
            }
            items << item;
            return items;
        };
    }

    QRect rendererRect() const
    {
        // Only the 16:9 shape counts, as fitting scales up as well as down. A 500x400 preview
        // gives a full-width strip from y 59 to 341.
        return fittedRect(QSizeF(maximumWidth, maximumWidth * 9.0 / 16.0), QSizeF(preview->size())).toRect();
    }

    void updateTimerTick()
    {
        if (renderer)
            renderer->updateView();
        // Only the loading dots move: a repaint of the bar repaints the renderer beneath it as well.
        if (panel && panel->isLoadingAnimationShown())
            panel->update();
    }

    void onFullscreenClicked()
    {
        // Without a manager or a contact the button does nothing.
        if (fullscreen && contact)
            fullscreen->showInFullscreenWindow(contact->id(), contact);
    }

    VideoPreview* preview;
    // Neither the facade nor the manager is owned; both may be null.
    core::facade::Calls* calls;
    video_call::FullscreenManager* fullscreen;
    int const maximumWidth;
    int const renderType;
    QTimer timer;
    std::shared_ptr<core::im::Contact> contact;
    // Owned, one per contact, and null when there is no line to follow.
    std::unique_ptr<CallView> view;
    // Both exist only while the call is shown; the renderer's widget is a child of the preview, the bar a child of
    // the renderer's widget.
    video_call::ControlPanel* panel = nullptr;
    controls7::ISampleRenderer* renderer = nullptr;
};

VideoPreview::VideoPreview(core::facade::Calls* calls, video_call::FullscreenManager* fullscreen, QWidget* parent)
    : QWidget(parent), d(std::make_unique<Impl>(this, calls, fullscreen))
{
    // An explicitly hidden child does not appear with its parent, so the preview waits for a shown
    // state.
    hide();
}

VideoPreview::~VideoPreview() = default;

void VideoPreview::setContact(std::shared_ptr<core::im::Contact> const& contact)
{
    d->setContact(contact);
}

std::shared_ptr<core::im::Contact> VideoPreview::contact() const
{
    return d->contact;
}

void VideoPreview::setBackgroundMode(bool) {}

bool VideoPreview::isCallShown() const
{
    // Goes by the renderer and not by visibility, so it holds even while a parent is hidden.
    return d->renderer != nullptr;
}

video_call::ControlPanel* VideoPreview::controlPanel() const
{
    return d->panel;
}

controls7::ISampleRenderer* VideoPreview::renderer() const
{
    return d->renderer;
}

QRect VideoPreview::rendererRect() const
{
    return d->rendererRect();
}

bool VideoPreview::hasHeightForWidth() const
{
    return isCallShown();
}

int VideoPreview::heightForWidth(int width) const
{
    if (!isCallShown())
        return -1;
    // The borders come off after the width is capped: with a maximum of 900, a width of 652 gives
    // 640 * 9 / 16 = 360, and 1000 gives 499.
    return static_cast<int>((std::min(d->maximumWidth, width) - resizeBorders) * 9.0 / 16.0);
}

void VideoPreview::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    // The ground shows wherever the 16:9 renderer leaves the preview uncovered.
    painter.fillRect(event->rect(), groundColor);
}

void VideoPreview::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (!d->renderer)
        return;
    // No layout manages the renderer's widget, so it is placed by hand here; one created later
    // takes its place in createRenderer.
    d->renderer->widget()->setGeometry(d->rendererRect());
    d->renderer->updateView();
}

} // namespace ui::im

#include "moc_video_preview.cpp"
