#include "ui/shortcuts/controllers/video/sample_recorder.h"

#include "core/video/recorder/recorder.h"
#include "libcore/metrics/action.h"
#include "libcore/video/interfaces/i_core.h"
#include "ui/shortcuts/shortcut.h"

namespace ui::shortcuts::controllers::video {

using ::core::media::recorder::State;

SampleRecorder::SampleRecorder(::core::video::Recorder* recorder, ::core::video::ICore* videoCore)
    : m_recorder(recorder), m_videoCore(videoCore)
{
    connect(&m_shortcuts.emplace_back(start_stop_recording, 0), &ui::shortcuts::Shortcut::triggered, this,
            &SampleRecorder::onStartStopTriggered, Qt::QueuedConnection);
    connect(&m_shortcuts.emplace_back(play_pause_recording, 0), &ui::shortcuts::Shortcut::triggered, this,
            &SampleRecorder::onPauseResumeTriggered, Qt::QueuedConnection);
}

SampleRecorder::~SampleRecorder() = default;

void SampleRecorder::onStartStopTriggered()
{
    if (!m_recorder)
        return;
    switch (m_recorder->state()) {
    case State::Recording:
    case State::Paused:
        m_recorder->stop();
        break;
    case State::Stopped:
        if (m_videoCore)
            m_recorder->setFrameSize(m_videoCore->frameSize());
        m_recorder->start();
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
    if (!m_recorder)
        return;
    if (m_recorder->state() == State::Recording)
        m_recorder->pause(true);
    else if (m_recorder->state() == State::Paused)
        m_recorder->pause(false);
}

} // namespace ui::shortcuts::controllers::video

#include "moc_sample_recorder.cpp"
