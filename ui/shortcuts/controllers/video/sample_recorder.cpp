/*
 * Turns two shortcuts into recording commands. The slots run from queued connections and read the
 * recording state at that moment, not when the key went down, so the outputs facade alone decides
 * what a press means and no state is mirrored here.
 */
#include "ui/shortcuts/controllers/video/sample_recorder.h"

#include "core/facade/outputs.h"
#include "libcore/metrics/action.h"
#include "ui/shortcuts/shortcut.h"

namespace ui::shortcuts::controllers::video {

using State = ::core::facade::RecordingState;

SampleRecorder::SampleRecorder(::core::facade::Outputs* outputs, AppShortcutManager* shortcuts)
    : m_outputs(outputs)
{
    connect(&m_shortcuts.emplace_back(shortcuts, start_stop_recording, 0), &ui::shortcuts::Shortcut::triggered, this,
            &SampleRecorder::onStartStopTriggered, Qt::QueuedConnection);
    connect(&m_shortcuts.emplace_back(shortcuts, play_pause_recording, 0), &ui::shortcuts::Shortcut::triggered, this,
            &SampleRecorder::onPauseResumeTriggered, Qt::QueuedConnection);
}

SampleRecorder::~SampleRecorder() = default;

void SampleRecorder::onStartStopTriggered()
{
    if (!m_outputs)
        return;
    switch (m_outputs->recordingState()) {
    // A paused recording is stopped by this key, not resumed; resuming belongs to the other
    // shortcut.
    case State::Recording:
    case State::Paused:
        m_outputs->stopRecording();
        break;
    case State::Stopped:
        // The metric is tied to this branch: a press that stops a recording sends none.
        m_outputs->startRecording();
        ::core::metrics::Action(QStringLiteral("VideoLiveStartRecord"), ::core::metrics::ActionTrackingType::Invoke,
                                QStringLiteral("common"));
        break;
    case State::Starting:
    case State::Stopping:
        break;
    }
}

void SampleRecorder::onPauseResumeTriggered()
{
    if (!m_outputs)
        return;
    // In the remaining states neither test holds, so this key cannot start a recording from
    // Stopped.
    if (m_outputs->recordingState() == State::Recording)
        m_outputs->pauseRecording(true);
    else if (m_outputs->recordingState() == State::Paused)
        m_outputs->pauseRecording(false);
}

} // namespace ui::shortcuts::controllers::video

#include "moc_sample_recorder.cpp"
