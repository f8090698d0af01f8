#pragma once

#include <QWidget>

#include <memory>

namespace core::facade {
class Calls;
}
namespace core::im {
class Contact;
}
namespace ui::controls7 {
class ISampleRenderer;
}

namespace ui::im {

namespace video_call {
class ControlPanel;
class FullscreenManager;
} // namespace video_call

// The strip above the chat that shows the call with the contact whose chat is open: while that call connects, runs,
// or has just failed, the peer's picture at 16:9 (the noise picture while none arrives) with the call's full-screen
// and mute buttons over it; otherwise it is hidden. It reports every change of the call's state.
//
// UI thread only. The facade and the full-screen manager are not owned and must outlive the preview.
class VideoPreview : public QWidget
{
    Q_OBJECT

public:
    // Starts hidden. Without a full-screen manager the full-screen button does nothing.
    VideoPreview(core::facade::Calls* calls, video_call::FullscreenManager* fullscreen, QWidget* parent = nullptr);
    ~VideoPreview() override;

    // Follows the call of the contact (none: no call).
    void setContact(std::shared_ptr<core::im::Contact> const& contact);
    std::shared_ptr<core::im::Contact> contact() const;

    // The messaging window turns it on while a modal dialog lies over its layered background; passed to the Vulkan
    // renderer, which draws offscreen and reads back in either mode, so that nothing changes in what it shows.
    void setBackgroundMode(bool on);

    // Whether the call is shown: a call that connects, runs, or ended by a failure.
    bool isCallShown() const;
    // While the call is shown, its control bar and renderer (they exist only then); else null.
    video_call::ControlPanel* controlPanel() const;
    controls7::ISampleRenderer* renderer() const;
    // Where the renderer lies: the largest 16:9 rectangle up to the maximum width that fits, centred.
    QRect rendererRect() const;

    bool hasHeightForWidth() const override;
    // While the call is shown, (min(900 scaled points, width) - 12) * 9 / 16, 12 being the messaging main widget's
    // resize borders on both sides; else -1.
    int heightForWidth(int width) const override;

signals:
    // After every change of the call's state that the preview handles: one of core::facade::CallView::State and
    // one of its Status.
    void videoCallStateChanged(int state, int status);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::im
