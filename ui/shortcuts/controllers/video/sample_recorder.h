#pragma once

#include <QObject>

#include <list>

namespace core::video {
class ICore;
class Recorder;
} // namespace core::video

namespace ui::shortcuts {
class Shortcut;
}

namespace ui::shortcuts::controllers::video {

// Starts, stops, pauses and resumes a recording from the keyboard. A key pressed while the recorder is starting
// or stopping does nothing.
class SampleRecorder : public QObject
{
    Q_OBJECT

public:
    SampleRecorder(::core::video::Recorder* recorder, ::core::video::ICore* videoCore);
    ~SampleRecorder() override;

public slots:
    void onStartStopTriggered();
    void onPauseResumeTriggered();

private:
    ::core::video::Recorder* const m_recorder;
    ::core::video::ICore* const m_videoCore;
    std::list<ui::shortcuts::Shortcut> m_shortcuts;
};

} // namespace ui::shortcuts::controllers::video
