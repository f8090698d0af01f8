/*
 * Turns slider movement into spaced writes of a camera's delay and shows delay changes coming back
 * from the facade. The shared state is delayMs, the value on display, and pending, which marks a
 * value not yet written. A move goes through sliderValueChanged, which stores at once when the
 * throttle timer is idle and otherwise leaves the value for timeout. Changes from the facade
 * arrive in cameraDelayChanged and give way to a running timer. Destroying the control writes what
 * is still pending.
 */
#include "ui/dialogs/sync_offset_controller.h"

#include "core/facade/cameras.h"
#include "ui/common/color_table.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/line_edit/line_edit.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/slider.h"
#include "ui/dialogs/camera_field_look.h"
#include "ui/helpers/widget_impl_base.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdint>

namespace ui::dialogs6 {

namespace {

// Slider steps are this many milliseconds.
constexpr std::int64_t kStepMs = 10;

// The timer is a member, so it dies with the object its lambda points to. Being single-shot, it is
// already inactive when timedOut() runs, and the callback can start it again.
class QtThrottleTimer : public ThrottleTimer
{
public:
    QtThrottleTimer()
    {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { timedOut(); });
    }
    void start(int milliseconds) override { m_timer.start(milliseconds); }
    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
};

} // namespace

class SyncOffsetController::Impl : public ui::WidgetImplBase
{
public:
    Impl(SyncOffsetController* controller, core::facade::Cameras* facade, QString const& name,
         std::unique_ptr<ThrottleTimer> timer)
        : owner(controller), cameras(facade), cameraName(name), throttle(std::move(timer))
    {
        title = new ui::controls::PlainText(owner);
        valueField = new ui::controls::LineEdit(owner);
        valueField->setReadonly(true);
        valueField->setFixedSize(68_dpx, 30_dpy);
        valueField->setObjectName(QStringLiteral("syncOffsetValue"));
        slider = new ui::controls::Slider(false, false, owner);
        slider->setObjectName(QStringLiteral("syncOffsetSlider"));
        // The slider counts steps, not milliseconds: a maximum of 2000 ms gives 2000 / 10 = 200
        // positions above zero.
        slider->setRange(0, int(core::facade::Cameras::maximalDelayMs() / kStepMs));
        connect(slider, &QSlider::valueChanged, this, &Impl::sliderValueChanged);

        auto* const layout = new QHBoxLayout(owner);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(11_dpx);
        auto* const column = new QVBoxLayout;
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addWidget(title);
        column->addWidget(slider);
        layout->addLayout(column);
        layout->addWidget(valueField, 0, Qt::AlignRight | Qt::AlignVCenter);

        // Set before the first display of the delay, so the callback is in place whenever the
        // timer is started.
        throttle->setTimeout([this] { timeout(); });
        if (cameras) {
            connect(cameras, &core::facade::Cameras::delayChanged, this, &Impl::cameraDelayChanged);
            delayMs = cameras->delayMs(cameraName);
        }
        retranslateUI();
        updateTheme();
    }

    ~Impl() override
    {
        // Stopped first, so that the timer cannot fire any more; then the last value of an
        // unfinished drag is written.
        throttle->stop();
        if (pending)
            store();
    }

    void retranslateUI() override
    {
        title->setText(QCoreApplication::translate("AudioDevices", "Sync Offset"));
        // The unit is part of the translated text, so a language change has to rebuild the value
        // as well.
        showDelay();
    }

    void updateTheme() override
    {
        auto const theme = currentTheme();
        if (!theme)
            return;
        ui::dialogs::CameraFieldLook const look = ui::dialogs::cameraFieldLook(*theme);
        title->setTextColor(look.colour);
        title->setFont(look.font);
        valueField->setTextColors(ui::common::ColorTable(look.colour));
        valueField->setFont(look.font);
    }

    // Brings field and slider in line with delayMs. Moving the slider calls sliderValueChanged in
    // turn; for 250 ms the position is 25, which converts back to 250, so that call returns at its
    // first check.
    void showDelay()
    {
        valueField->setText(QCoreApplication::translate("AudioDevices", "%1 ms").arg(delayMs));
        slider->setValue(int(delayMs / kStepMs));
    }

    // Without a facade nothing is written, but pending is cleared all the same.
    void store()
    {
        if (cameras)
            cameras->setDelayMs(cameraName, delayMs);
        pending = false;
    }

    void sliderValueChanged(int value)
    {
        if (kStepMs * value == delayMs)
            return;
        delayMs = kStepMs * value;
        showDelay();
        if (throttle->isActive()) {
            // Later moves within the period just overwrite delayMs. With moves to 100, 110 and 120
            // ms while the timer runs on, 100 is written at once, 110 is skipped, and 120 is
            // written when the timer runs out.
            pending = true;
            return;
        }
        store();
        // Started after the store: if the facade reports the change from within setDelayMs,
        // cameraDelayChanged stops the timer, and an earlier start would be lost.
        throttle->start(SyncOffsetController::throttleMs);
    }

    // A stored value starts a new period, so that a drag that goes on after it waits again: without it the next
    // move would be stored at once, two stores within one period.
    void timeout()
    {
        // No move since the last store: the timer stays idle, and the next move is written at
        // once.
        if (!pending)
            return;
        store();
        throttle->start(SyncOffsetController::throttleMs);
    }

    void cameraDelayChanged(QString const& name)
    {
        if (name != cameraName || !cameras)
            return;
        std::int64_t const reported = cameras->delayMs(cameraName);
        if (reported == delayMs) {
            // The facade already has the value on display, so there is nothing to space out; with
            // the timer stopped, the next change from elsewhere is shown.
            throttle->stop();
            return;
        }
        // During a drag the user's value wins: a differing report is dropped and not shown later
        // by this timer.
        if (throttle->isActive())
            return;
        delayMs = reported;
        showDelay();
    }

    SyncOffsetController* const owner;
    core::facade::Cameras* const cameras;
    QString const cameraName;
    std::unique_ptr<ThrottleTimer> const throttle;
    std::int64_t delayMs = 0;
    bool pending = false;
    ui::controls::PlainText* title = nullptr;
    ui::controls::Slider* slider = nullptr;
    ui::controls::LineEdit* valueField = nullptr;
};

// Delegates to the constructor below with a timer that runs on Qt's event loop.
SyncOffsetController::SyncOffsetController(core::facade::Cameras* cameras, QString const& cameraName, QWidget* parent)
    : SyncOffsetController(cameras, cameraName, std::make_unique<QtThrottleTimer>(), parent)
{}

SyncOffsetController::SyncOffsetController(core::facade::Cameras* cameras, QString const& cameraName,
                                           std::unique_ptr<ThrottleTimer> throttle, QWidget* parent)
    : QWidget(parent), d(std::make_unique<Impl>(this, cameras, cameraName, std::move(throttle)))
{}

SyncOffsetController::~SyncOffsetController() = default;

void SyncOffsetController::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        d->retranslateUI();
    QWidget::changeEvent(event);
}

} // namespace ui::dialogs6

#include "moc_sync_offset_controller.cpp"
