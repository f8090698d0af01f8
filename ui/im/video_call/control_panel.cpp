/*
 * Lays two sliding frames of call buttons over a video and decides when they show. Pointer events,
 * a new mode, a new view and the view's state changes all end in updateControls, which works out
 * the buttons, cursor and hide timer afresh from the mode, the pointer and the call. The timer's
 * timeout takes the opposite path and rolls the frames in. Clicks act on the view, and the mute
 * button is redrawn from the view's own signal. The loading dots are a separate flag, read when
 * painting.
 */
#include "ui/im/video_call/control_panel.h"

#include "core/facade/calls.h"
#include "libcore/video/helpers/loading_animation.h"
#include "ui/common/types/dpi.h"
#include "ui/containers/roll_frame/roll_frame.h"
#include "ui/controls/iconed_button.h"
#include "ui/im/video_preview/call_control_images.h"

#include <QGridLayout>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace ui::im::video_call {

namespace {

constexpr int rollingMs = 120;
constexpr int autoHideMs = 3000;

} // namespace

class ControlPanel::Impl
{
public:
    // Runs while the panel's d is still empty, so the slots capture this object instead of going
    // through d, and the first updateControls is left to the panel's constructor.
    Impl(ControlPanel* panel, bool withHangup) : panel(panel)
    {
        using ui::common::types::DPIX;
        using ui::common::types::DPIY;
        registerCallControlImages();

        hideTimer.setObjectName(QStringLiteral("hideTimer"));
        hideTimer.setParent(panel);
        hideTimer.setSingleShot(true);
        // The bar hides a set time after the pointer rested, not up to 5 % sooner as a coarse timer may.
        hideTimer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&hideTimer, &QTimer::timeout, panel, [this] { hideMouseTimeout(); });

        topFrame = new ui::containers::RollFrame(ui::containers::RollOrientation::Horizontal, panel);
        topFrame->setObjectName(QStringLiteral("topFrame"));
        topFrame->setRollingDuration(rollingMs);
        auto* top = new QWidget(topFrame);
        auto* topLayout = new QVBoxLayout(top);
        topLayout->setContentsMargins(0, DPIY(10), DPIX(10), DPIY(10));
        topLayout->setSpacing(DPIY(10));
        fullscreenButton = new ui::controls::IconedButton(callControlImage("fullscreen"), top);
        fullscreenButton->setObjectName(QStringLiteral("fullscreenButton"));
        muteButton = new ui::controls::IconedButton(callControlImage("mute_bt"), top);
        muteButton->setObjectName(QStringLiteral("muteButton"));
        topLayout->addWidget(fullscreenButton, 0, Qt::AlignRight);
        topLayout->addWidget(muteButton, 0, Qt::AlignRight);
        topLayout->addStretch();
        topFrame->setWidget(top);

        auto* layout = new QGridLayout(panel);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(topFrame, 0, 0, Qt::AlignRight);

        if (withHangup) {
            bottomFrame = new ui::containers::RollFrame(ui::containers::RollOrientation::Vertical, panel);
            bottomFrame->setObjectName(QStringLiteral("bottomFrame"));
            bottomFrame->setRollingDuration(rollingMs);
            bottomFrame->setGeometryRule(ui::containers::GeometryRule::FollowFrame);
            auto* bottom = new QWidget(bottomFrame);
            auto* bottomLayout = new QVBoxLayout(bottom);
            bottomLayout->setContentsMargins(0, 0, 0, DPIY(38));
            bottomLayout->setSpacing(0);
            hangupButton = new ui::controls::IconedButton(callControlImage("hangup"), bottom);
            hangupButton->setObjectName(QStringLiteral("hangupButton"));
            bottomLayout->addWidget(hangupButton, 0, Qt::AlignHCenter);
            bottomFrame->setWidget(bottom);
            // Shares the grid cell of the top frame, so the two overlap. With no horizontal
            // alignment the frame takes the cell's full width, which lets the button be centred
            // across the bar.
            layout->addWidget(bottomFrame, 0, 0, Qt::AlignBottom);
            QObject::connect(hangupButton, &ui::controls::BaseButton::clicked, panel, [this] { onHangupClicked(); });
        }

        QObject::connect(fullscreenButton, &ui::controls::BaseButton::clicked, panel,
                         [this] { emit this->panel->fullscreenClicked(); });
        QObject::connect(muteButton, &ui::controls::BaseButton::clicked, panel, [this] { onMuteBtClicked(); });
    }

    // Qt updates WA_UnderMouse before it delivers enter and leave events, so the handlers already
    // read the new value here. In AutoHide this is true wherever the pointer is; hiding is left to
    // the timer.
    bool overBar() const { return mode != ShowOnHover || panel->testAttribute(Qt::WA_UnderMouse); }
    bool connected() const { return view && view->state() == core::facade::CallView::Connected; }

    void updateControls()
    {
        // Each call restarts the countdown: movements at 0 ms and 2000 ms hide the bar at 5000 ms,
        // not at 3000. Stopping first also drops a countdown begun in another mode or call state.
        hideTimer.stop();
        if (mode == AutoHide && connected())
            hideTimer.start(autoHideMs);
        // Brings back the pointer that hideMouseTimeout blanked.
        panel->unsetCursor();

        if (overBar())
            topFrame->rollOut();
        else
            topFrame->rollIn();

        if (!bottomFrame)
            return;
        // Comes before the return below, so that losing the view hides the button even though the
        // frame is left where it was.
        hangupButton->setVisible(view != nullptr);
        if (!view)
            return;
        bool const running = view->isRunning();
        if (overBar() && running)
            bottomFrame->rollOut();
        else
            bottomFrame->rollIn();
    }

    void hideMouseTimeout()
    {
        // A view destroyed during the countdown clears the QPointer without a call to
        // updateControls, so the timer can still fire with no call; the bar then stays shown.
        if (mode != AutoHide || !connected())
            return;
        topFrame->rollIn();
        if (bottomFrame)
            bottomFrame->rollIn();
        panel->setCursor(Qt::BlankCursor);
    }

    void updateMuteButton()
    {
        if (view)
            muteButton->activateState(view->isMuted() ? 1 : 0);
    }

    // Leaves the button alone: its picture changes when the view reports mutedChanged, so it
    // follows the view's state and not the click.
    void onMuteBtClicked()
    {
        if (view)
            view->setMuted(!view->isMuted());
    }

    void onHangupClicked()
    {
        if (view)
            view->stopCall();
        // Slides the button away at once, without waiting for the view to report a new state.
        if (bottomFrame)
            bottomFrame->rollIn();
    }

    ControlPanel* panel;
    QPointer<core::facade::CallView> view;
    // Kept so that setHandler can cut exactly these connections when the view is replaced.
    QList<QMetaObject::Connection> viewConnections;
    BehaviorMode mode = AlwaysVisible;
    QTimer hideTimer;
    ui::controls::IconedButton* fullscreenButton = nullptr;
    ui::controls::IconedButton* muteButton = nullptr;
    ui::containers::RollFrame* topFrame = nullptr;
    // Set together with bottomFrame, or both stay null; a check of bottomFrame therefore covers
    // the button too.
    ui::controls::IconedButton* hangupButton = nullptr;
    ui::containers::RollFrame* bottomFrame = nullptr;
    bool loading = false;
};

ControlPanel::ControlPanel(bool withHangup, QWidget* parent)
    : QWidget(parent), d(std::make_unique<Impl>(this, withHangup))
{
    d->updateControls();
}

// The hide timer, a child of the bar for tests to find, leaves it when the private part goes.
ControlPanel::~ControlPanel() = default;

void ControlPanel::setHandler(core::facade::CallView* view)
{
    if (d->view == view)
        return;
    for (auto const& connection : d->viewConnections)
        disconnect(connection);
    d->viewConnections.clear();
    d->view = view;
    if (view) {
        d->viewConnections << connect(view, &core::facade::CallView::mutedChanged, this,
                                      [this] { d->updateMuteButton(); });
        // The hang-up button and the auto-hide follow the call, not only the pointer: a call that ends while the
        // pointer rests would otherwise keep offering to hang up.
        d->viewConnections << connect(view, &core::facade::CallView::stateChanged, this,
                                      [this] { d->updateControls(); });
        // The signal tells of later changes only, so the current mute state is read here.
        d->updateMuteButton();
    } else {
        // updateMuteButton does nothing without a view, so the button is reset directly.
        d->muteButton->activateState(0);
    }
    d->updateControls();
}

core::facade::CallView* ControlPanel::handler() const
{
    return d->view;
}

void ControlPanel::setMode(BehaviorMode mode)
{
    if (d->mode == mode)
        return;
    d->mode = mode;
    // Without tracking, Qt reports movement only while a mouse button is held, and AutoHide has to
    // notice bare movement.
    setMouseTracking(mode == AutoHide);
    d->fullscreenButton->activateState(mode == AutoHide ? 1 : 0);
    d->updateControls();
}

ControlPanel::BehaviorMode ControlPanel::mode() const
{
    return d->mode;
}

void ControlPanel::showLoadingAnimation(bool show)
{
    if (d->loading == show)
        return;
    d->loading = show;
    update();
}

bool ControlPanel::isLoadingAnimationShown() const
{
    return d->loading;
}

void ControlPanel::mouseMoveEvent(QMouseEvent* event)
{
    QWidget::mouseMoveEvent(event);
    d->updateControls();
}

void ControlPanel::enterEvent(QEvent* event)
{
    QWidget::enterEvent(event);
    d->updateControls();
}

// In ShowOnHover this rolls the buttons in; in AutoHide it merely restarts the countdown.
void ControlPanel::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    d->updateControls();
}

// Child widgets are painted after their parent, so the buttons stay on top of the dots.
void ControlPanel::paintEvent(QPaintEvent*)
{
    if (!d->loading)
        return;
    QPainter painter(this);
    core::video::helpers::draw_loading_animation(&painter, QRectF(0, 0, width(), height()));
}

} // namespace ui::im::video_call

#include "moc_control_panel.cpp"
