#pragma once

#include <QObject>

#include <list>

namespace core::facade {
class Outputs;
}

namespace ui::shortcuts {
class AppShortcutManager;
class Shortcut;
}

namespace ui::shortcuts::controllers::video {

// Starts, stops, pauses and resumes a recording from the keyboard. A key pressed while the recorder is starting
// or stopping does nothing.
class SampleRecorder : public QObject
{
    Q_OBJECT

public:
    SampleRecorder(::core::facade::Outputs* outputs, AppShortcutManager* shortcuts);
    ~SampleRecorder() override;

public slots:
    void onStartStopTriggered();
    void onPauseResumeTriggered();

private:
    ::core::facade::Outputs* const m_outputs;
    std::list<ui::shortcuts::Shortcut> m_shortcuts;
};

} // namespace ui::shortcuts::controllers::video
