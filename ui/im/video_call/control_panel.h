#pragma once

#include <QWidget>

#include <memory>

namespace core::facade {
class CallView;
}

namespace ui::im::video_call {

// The buttons that lie over a call's video: in the top-right corner a full-screen button and a button that mutes
// the call's sound, and (in the call window) a hang-up button centred near the bottom. The buttons slide in and out
// by the behaviour mode; while the call connects the bar can cover itself with the loading dots, which its owner
// advances by repainting it. It acts on the call through the view it is given and tells its owner only that the
// full-screen button was pressed.
//
// UI thread only. The children are named for tests: "fullscreenButton", "muteButton", "hangupButton", "topFrame",
// "bottomFrame" and the single-shot "hideTimer".
class ControlPanel : public QWidget
{
    Q_OBJECT

public:
    enum BehaviorMode
    {
        // The top buttons are always shown (the chat's preview).
        AlwaysVisible = 0,
        // The buttons are shown while the pointer is over the bar (the call window).
        ShowOnHover = 1,
        // The bar follows the pointer: the buttons show on any movement and, while the call is connected, hide
        // together with the pointer 3 seconds after the last one (the call window in full screen).
        AutoHide = 2,
    };

    // withHangup: whether the bar has a hang-up button.
    explicit ControlPanel(bool withHangup, QWidget* parent = nullptr);
    ~ControlPanel() override;

    // The call the buttons act on; not owned. The bar forgets a view that is destroyed; null leaves it without one
    // (its buttons then do nothing, and the hang-up button is hidden).
    void setHandler(core::facade::CallView* view);
    core::facade::CallView* handler() const;

    void setMode(BehaviorMode mode);
    BehaviorMode mode() const;

    void showLoadingAnimation(bool show);
    bool isLoadingAnimationShown() const;

signals:
    void fullscreenClicked();

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::im::video_call
