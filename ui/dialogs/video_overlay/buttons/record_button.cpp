/*
 * Shows either a start button or a panel with stop and pause/resume, chosen by the recorder's
 * state as the facade's outputs report it. A click goes through a queued call to a handler that
 * reads the state again and then asks the outputs to start, stop or pause. The handlers change no
 * button themselves: the display follows when recordingStateChanged reaches showState. A failure
 * takes a separate path to a message box.
 */
#include "ui/dialogs/video_overlay/buttons/record_button.h"

#include "core/facade/facades.h"
#include "core/facade/outputs.h"
#include "libcore/feature/feature_manager.h"
#include "libcore/feature/ui_feature_manager.h"
#include "ui/common/color_table.h"
#include "ui/common/theme/theme.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/iconed_button.h"
#include "ui/dialogs/video_overlay/buttons/tool_button.h"
#include "ui/helpers/widget_impl_base.h"
#include "ui/video/record_button.h"

#include <QCoreApplication>
#include <QIcon>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace ui::dialogs::video_overlay::buttons {

namespace {

using State = core::facade::RecordingState;

// The texts live in the "VideoWindow" translation context; a text without a translation there
// comes back unchanged.
QString recordText(char const* text)
{
    return QCoreApplication::translate("VideoWindow", text);
}

// The red panel behind the stop and pause/resume buttons while a recording runs.
class RecordingControlSurface : public QWidget
{
public:
    explicit RecordingControlSurface(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("overlayRecordPanel"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0xFF, 0x2F, 0x2F));
        painter.drawRoundedRect(QRectF(contentsRect()), double(6_dpx), double(6_dpy));
    }
};

// Both panel buttons get their common look here. The object name is what tells them apart for a
// lookup by name.
ui::controls::IconedButton* recordControl(QString const& icon, QString const& name, QWidget* parent)
{
    auto* const button = new ui::controls::IconedButton(icon, parent);
    button->setObjectName(name);
    button->setFixedSize(30_dpx, 30_dpy);
    button->setIconSize(QSize(24_dpx, 24_dpy));
    button->setBackgroundColor(ui::common::ColorTable(Qt::transparent));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

class RecordButton::Impl : public ui::WidgetImplBase
{
public:
    Impl(RecordButton* owner, core::facade::Facades* core) : owner(owner)
    {
        if (core)
            outputs = &core->outputs();

        start = new ToolButton(QStringLiteral("dialogs/video_overlay/record"), owner);
        start->setObjectName(QStringLiteral("overlayRecordStart"));
        start->setEnabledBorder(true);
        start->setToolTipMargins(QMargins(8_dpx, 8_dpy, 8_dpx, 8_dpy));
        queueClicks(start, &Impl::onStart);

        // Stop and pause are children of the panel, so showing or hiding the panel switches both
        // at once.
        panel = new RecordingControlSurface(owner);
        stop = recordControl(QStringLiteral("dialogs/video_overlay/stop"), QStringLiteral("overlayRecordStop"), panel);
        queueClicks(stop, &Impl::onStop);
        pause =
            recordControl(QStringLiteral("dialogs/video_overlay/play"), QStringLiteral("overlayRecordPause"), panel);
        queueClicks(pause, &Impl::onPauseResume);
        auto* const controls = new QVBoxLayout(panel);
        controls->setContentsMargins(8_dpx, 8_dpy, 8_dpx, 8_dpy);
        controls->setSpacing(4_dpy);
        controls->addWidget(stop);
        controls->addWidget(pause);
        panel->hide();

        auto* const layout = new QVBoxLayout(owner);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(start, 0, Qt::AlignHCenter);
        layout->addWidget(panel, 0, Qt::AlignHCenter);

        // Both calls use the buttons directly, so they have to come after all three have been
        // created.
        retranslateUI();
        updateTheme();
        if (outputs) {
            connect(outputs, &core::facade::Outputs::recordingStateChanged, this, &Impl::showState);
            // The box runs an event loop of its own: not inside the engine's emission.
            connect(outputs, &core::facade::Outputs::recordingFailed, this, &Impl::tellFailure, Qt::QueuedConnection);
        }
        // Reads the present state once, because the signal only reports later changes: a control
        // created during a recording would otherwise show neither the panel nor the right picture.
        showState();
    }

    State state() const { return outputs ? outputs->recordingState() : State::Stopped; }

    // A click is handled once the button's own mouse handling is over, on the state at that moment.
    void queueClicks(ui::controls::BaseButton* button, void (Impl::*slot)())
    {
        // The lambda only posts the slot to the event loop. With this object as the context,
        // neither the connection nor a posted call outlives it.
        connect(button, &ui::controls::BaseButton::clicked, this,
                [this, slot] { QMetaObject::invokeMethod(this, slot, Qt::QueuedConnection); });
    }

    void onStart()
    {
        // The state is read here and not at the click, so a second queued click does nothing if
        // the first has already moved the recorder out of Stopped.
        if (outputs && state() == State::Stopped)
            outputs->startRecording();
    }

    void onStop()
    {
        State const now = state();
        // Any state but the two named here lets the stop through, so a recording that is still
        // starting or is paused can be stopped too.
        if (outputs && now != State::Stopping && now != State::Stopped)
            outputs->stopRecording();
    }

    void onPauseResume()
    {
        if (!outputs)
            return;
        // Only these two states act; the flag is true to pause and false to resume.
        if (state() == State::Recording)
            outputs->pauseRecording(true);
        else if (state() == State::Paused)
            outputs->pauseRecording(false);
    }

    void showState()
    {
        State const now = state();
        start->setVisible(now == State::Stopped);
        panel->setVisible(now != State::Stopped);
        // Every state but Paused gets id 1, so the pause picture also stands while a recording
        // starts or stops.
        pause->activateState(now == State::Paused ? 0 : 1);
        // The pause button's tool tip depends on the state, so it has to be renewed with each
        // state change and not only on a change of language.
        retranslateUI();
    }

    void tellFailure(qint32 error, QString const& file, bool kept)
    {
        QMessageBox box(QMessageBox::Information, QStringLiteral("Vezmora"),
                        ui::video::recordingFailureText(error, file, kept), QMessageBox::Ok);
        box.setObjectName(QStringLiteral("overlayRecordFailure"));
        // The window icon is optional: without a feature manager or its UI part the box opens with
        // the default one.
        if (core::feature::FeatureManager* const features = core::feature::manager())
            if (auto const ui = features->uiFeatureManager())
                box.setWindowIcon(QIcon(ui->applicationIconPath()));
        // Returns only when the user closes the box. Its nested event loop keeps delivering events
        // meanwhile, so showState can run before this call ends.
        box.exec();
    }

    void retranslateUI() override
    {
        start->setToolTip(recordText("Start Recording"));
        stop->setToolTip(recordText("Stop recording"));
        pause->setToolTip(state() == State::Paused ? recordText("Resume recording") : recordText("Pause recording"));
    }

    // After the start button's own colours, which it sets on the same change, earlier.
    void updateTheme() override
    {
        auto const theme = currentTheme();
        if (!theme)
            return;
        start->setBackgroundColors(idleBackground(*theme));
        // ToolButton's own theme update switches the border off, so it has to be switched on again
        // on each theme change and not just in the constructor.
        start->setEnabledBorder(true);
        start->setBorderColors(ui::common::ColorTable(theme->second().normal(0)));
    }

    RecordButton* const owner;
    // Becomes null if the outputs are destroyed, which the checks in the handlers and in state()
    // then treat like having no facades.
    QPointer<core::facade::Outputs> outputs;
    ToolButton* start = nullptr;
    QWidget* panel = nullptr;
    ui::controls::IconedButton* stop = nullptr;
    ui::controls::IconedButton* pause = nullptr;
};

RecordButton::RecordButton(core::facade::Facades* core, QWidget* parent)
    : QWidget(parent), d(std::make_unique<Impl>(this, core))
{}

RecordButton::~RecordButton() = default;

} // namespace ui::dialogs::video_overlay::buttons

#include "moc_record_button.cpp"
