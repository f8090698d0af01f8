#include "ui/im/video_call/fullscreen_video_call.h"

#include "core/facade/calls.h"
#include "libcore/im/contact.h"
#include "libcore/media/i_video_sample.h"
#include "libcore/media/image_sample.h"
#include "ui/common/types/dpi.h"
#include "ui/helpers/widget_impl_base.h"
#include "ui/im/outside_text.h"
#include "ui/im/renderer/image_sample_renderer.h"
#include "ui/im/renderer/metal/sample_renderer.h"
#include "ui/im/renderer/opengl/sample_renderer.h"
#include "ui/im/renderer/sample_renderer.h"
#include "ui/im/video_call/control_panel.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace ui::im::video_call {

namespace {

using Item = ui::controls7::SampleRendererItem;

// The platform's full-screen key: every binding of the standard full-screen sequence. A bare X server has no
// desktop theme to name one, and Qt then gives none, so F11, the usual key there, stands in.
bool isFullscreenCallKey(QKeyEvent const* event)
{
    QList<QKeySequence> bindings = QKeySequence::keyBindings(QKeySequence::FullScreen);
    if (bindings.isEmpty())
        bindings.append(QKeySequence(Qt::Key_F11));
    int const pressed = event->key() | static_cast<int>(event->modifiers() & ~Qt::KeypadModifier);
    for (QKeySequence const& binding : bindings) {
        if (binding.count() == 1 && binding[0] == pressed)
            return true;
    }
    return false;
}

// A size fitted into the box keeping its aspect ratio; empty for an empty size.
QSize fittedCallSize(QSize const& size, QSize const& box)
{
    if (size.width() <= 0 || size.height() <= 0)
        return QSize();
    return size.scaled(box, Qt::KeepAspectRatio);
}

} // namespace

class FullscreenVideoCall::Impl : public ui::WidgetImplBase
{
public:
    Impl(FullscreenVideoCall* window, core::facade::Calls* calls, int contactId, int frameRate)
        : window(window), contactId(contactId), view(calls ? calls->attach(contactId) : nullptr),
          ownBox(static_cast<int>(common::types::DPIX(272)), static_cast<int>(common::types::DPIY(153))),
          ownMarginLeft(static_cast<int>(common::types::DPIX(24))),
          ownMarginBottom(static_cast<int>(common::types::DPIY(24)))
    {
        if (!view)
            return;
        initRendererAndControlPanel(calls, calls->renderType());
        connect(view.get(), &core::facade::CallView::stateChanged, this, [this] { stateChanged(); });
        connect(&refresh, &QTimer::timeout, this, [this] { onUpdateTimerTick(); });
        refresh.start(1000 / std::max(1, frameRate));
        retranslateUI();
        updateMode();
        // Last, once everything the window draws with is there: from now on the video core keeps composing and
        // hands each composed frame over.
        picture = calls->programPicture();
    }

    ~Impl() override
    {
        // First out of the video core, so that no composed frame arrives while the rest goes.
        picture.reset();
        refresh.stop();
        if (renderer)
            renderer->preparer = nullptr;
    }

    void initRendererAndControlPanel(core::facade::Calls* calls, int renderType)
    {
        // The painter renderer draws CPU pictures only; the GPU renderers draw the back-end's texture frames.
        cpuFrames = renderType == core::facade::Calls::Software;
        view->setNeedImage(cpuFrames);
        switch (renderType) {
        case core::facade::Calls::OpenGL:
            renderer = new ui::controls7::gl::SampleRenderer();
            renderer->name = QStringLiteral("Fullscreen video call GL renderer");
            break;
        case core::facade::Calls::Vulkan:
            renderer = new ui::controls7::metal::SampleRenderer(window, calls, false);
            renderer->name = QStringLiteral("Fullscreen video call Metal renderer");
            break;
        default:
            renderer = new ui::controls7::ImageSampleRenderer();
            break;
        }
        renderer->preparer = [this](QSize const& size) { return prepare(size); };

        panel = new ControlPanel(true);
        panel->setHandler(view.get());
        panel->showLoadingAnimation(view->state() == core::facade::CallView::Connecting);
        connect(panel, &ControlPanel::fullscreenClicked, this, [this] { toggleFullscreen(); });
        renderer->setControlPanel(panel);
        window->setMainWidget(renderer->widget());
    }

    // What the renderer draws at its size: the peer's picture fitted and centred (noise without one), and over it
    // the program's own picture in the bottom-left corner while the area is large enough.
    QList<Item> prepare(QSize const& size) const
    {
        QList<Item> items;
        Item remote;
        remote.kind = Item::Noise;
        std::shared_ptr<core::media::IVideoSample> frame;
        if (cpuFrames)
            frame = view->currentImage();
        else
            frame = view->currentFrame();
        QSize const fitted = frame ? fittedCallSize(frame->size(), size) : QSize();
        if (!fitted.isEmpty()) {
            remote.kind = Item::Sample;
            remote.sample = frame;
            remote.rect = QRectF(size.width() / 2 - fitted.width() / 2, size.height() / 2 - fitted.height() / 2,
                                 fitted.width(), fitted.height());
        }
        items.append(remote);

        std::shared_ptr<core::media::IVideoSample> const own = picture ? picture->latest() : nullptr;
        bool const large = previewOnSize.width() >= 0 && previewOnSize.height() >= 0 &&
                           size.width() >= previewOnSize.width() && size.height() >= previewOnSize.height();
        QSize const ownSize = own && large ? fittedCallSize(own->size(), ownBox) : QSize();
        if (!ownSize.isEmpty()) {
            Item item;
            item.kind = Item::Sample;
            item.sample = own;
            int const left = ownMarginLeft + ownBox.width() / 2 - ownSize.width() / 2;
            int const top =
                size.height() - ownMarginBottom - ownBox.height() + ownBox.height() / 2 - ownSize.height() / 2;
            item.rect = QRectF(left, top, ownSize.width(), ownSize.height());
            items.append(item);
        }
        return items;
    }

    void onUpdateTimerTick()
    {
        renderer->updateView();
        // The bar's loading dots move with each repaint. Without them the bar is not repainted: a repaint of the
        // bar repaints the renderer beneath it too, which would paint the same picture twice a tick.
        if (panel->isLoadingAnimationShown())
            panel->update();
    }

    void stateChanged()
    {
        int const state = view->state();
        if (state == core::facade::CallView::NoCall) {
            window->close();
            return;
        }
        panel->showLoadingAnimation(state == core::facade::CallView::Connecting);
    }

    void toggleFullscreen()
    {
        if (window->isFullScreen())
            window->showNormal();
        else
            window->showFullScreen();
    }

    void updateMode()
    {
        if (panel)
            panel->setMode(window->isFullScreen() ? ControlPanel::AutoHide : ControlPanel::ShowOnHover);
    }

    void setContact(std::shared_ptr<core::im::Contact> const& next)
    {
        if (next == contact)
            return;
        if (contact)
            disconnect(contact.get(), nullptr, this, nullptr);
        contact = next;
        if (contact)
            connect(contact.get(), &core::im::Contact::nameChanged, this, [this] { updateTitle(); });
        updateTitle();
    }

    // The window system's title bar is the window's only header, so it shows the contact's name, and the generic
    // title only while the window has no contact. The name is isolated: bidirectional controls in it end with it.
    void updateTitle()
    {
        if (contact)
            window->setTitle(isolatedText(contact->name()));
        else
            window->setTitle(QCoreApplication::translate("ImWindow", "Video Call"));
    }

    void retranslateUI() override { updateTitle(); }

    FullscreenVideoCall* const window;
    int const contactId;
    std::unique_ptr<core::facade::CallView> const view;
    ui::controls7::ISampleRenderer* renderer = nullptr;
    QPointer<ControlPanel> panel;
    bool cpuFrames = false;
    std::shared_ptr<core::im::Contact> contact;
    QTimer refresh;
    QSize previewOnSize{-1, -1};
    QSize const ownBox;
    int const ownMarginLeft;
    int const ownMarginBottom;
    std::unique_ptr<core::facade::ProgramPicture> picture;
};

FullscreenVideoCall::FullscreenVideoCall(core::facade::Calls* calls, int contactId, int frameRate)
    : d(std::make_unique<Impl>(this, calls, contactId, frameRate))
{}

FullscreenVideoCall::~FullscreenVideoCall()
{
    // The renderer is a child that outlives the private part by a moment; it must not ask it for pictures then.
    d.reset();
}

bool FullscreenVideoCall::hasCall() const
{
    return d->view != nullptr;
}

int FullscreenVideoCall::contactId() const
{
    return d->contactId;
}

void FullscreenVideoCall::setContact(std::shared_ptr<core::im::Contact> const& contact)
{
    d->setContact(contact);
}

void FullscreenVideoCall::setPreviewOnSize(QSize const& size)
{
    d->previewOnSize = size;
}

ui::controls7::ISampleRenderer* FullscreenVideoCall::renderer() const
{
    return d->renderer;
}

ControlPanel* FullscreenVideoCall::controlPanel() const
{
    return d->panel;
}

void FullscreenVideoCall::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (!d->view) {
        BaseWindow::mouseDoubleClickEvent(event);
        return;
    }
    event->accept();
    d->toggleFullscreen();
}

void FullscreenVideoCall::keyPressEvent(QKeyEvent* event)
{
    if (d->view && isFullscreenCallKey(event)) {
        event->accept();
        d->toggleFullscreen();
        return;
    }
    BaseWindow::keyPressEvent(event);
}

void FullscreenVideoCall::closeEvent(QCloseEvent* event)
{
    emit closed();
    BaseWindow::closeEvent(event);
}

void FullscreenVideoCall::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::WindowStateChange)
        d->updateMode();
    BaseWindow::changeEvent(event);
}

} // namespace ui::im::video_call

#include "moc_fullscreen_video_call.cpp"
