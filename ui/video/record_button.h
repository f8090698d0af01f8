#pragma once

#include <QString>
#include <QWidget>

#include <memory>

namespace core::facade {
class Facades;
}

namespace ui::video {

// The recording control of the video panel: a start button, and while a recording runs the recording mark (a red
// dot and "REC", a hollow dot and "PAUSED" while paused; the child named "recordingIndicator") before a pause or
// resume button and a stop button that shows the running time. It asks for the width of its recording state in
// every state, up to ten hours of running time, so that starting, pausing or a longer time never widen the panel
// and the window around it, which at its minimum could then grow past the screen.
class RecordButton : public QWidget
{
    Q_OBJECT

public:
    // With the caption the start button reads "Record"; without it is a round icon button.
    RecordButton(core::facade::Facades* core, bool caption, QWidget* parent = nullptr);
    ~RecordButton() override;

    // Compact, the recording mark shows its dot without its word, for a host that lacks the room for it.
    void setCompact(bool compact);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    class Impl;

protected:
    void changeEvent(QEvent* event) override;

private:
    Impl* d;
};

// The running time of a recording as the stop button shows it: "mm:ss" below an hour, then "h:mm:ss" with the
// hours counting on past a day (25:00:00). Negative times read "00:00".
QString formatRecordingTime(qint64 milliseconds);

// What the video panel's notice says of a failed recording: the cause that the core::facade::RecordingFailure value
// `error` gives and, when the recording up to the failure was kept, where it is; otherwise the folder of `file`, where
// recording failed. A cause that is not the file's (a format or encoder failure) keeps the advice to choose another
// format.
QString recordingFailureText(qint32 error, QString const& file, bool kept);

} // namespace ui::video
