#pragma once

#include <QWidget>

#include <memory>

namespace core::facade {
class Facades;
}

namespace ui::dialogs::video_overlay::buttons {

// The recording control of the Overlay Mode strip. While nothing is recorded it shows a record button (the child
// "overlayRecordStart"); while a recording starts, runs, is paused or stops, a red panel ("overlayRecordPanel")
// holding a stop button ("overlayRecordStop") above a pause/resume button ("overlayRecordPause": the pause picture,
// state id 1, while recording, the play picture, state id 0, while paused). Start records the live output at its
// present frame size; each click acts on the recorder's state when it is handled, and one that does not fit that
// state (stop while stopping, pause while starting) does nothing. A recording that fails is told in a modal
// message box, which names its cause.
//
// It keeps no state of its own: it shows the recorder as it stands, so a new control shows a running recording.
// Without facades it shows the record button and does nothing. Interface thread only; the facades outlive it.
class RecordButton : public QWidget
{
    Q_OBJECT

public:
    RecordButton(core::facade::Facades* core, QWidget* parent = nullptr);
    ~RecordButton() override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::dialogs::video_overlay::buttons
