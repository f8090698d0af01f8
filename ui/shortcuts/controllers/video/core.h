#pragma once

#include <QObject>

#include <list>
#include <memory>

namespace core::facade {
class Facades;
}

namespace ui::shortcuts {
class AppShortcutManager;
class Shortcut;
}

namespace ui::shortcuts::controllers::video {

class Boxes;
class SampleRecorder;

// The shortcuts of the video engine: the layer, effects and drawing commands on the current scene, the recording
// (unless the build hides the record button) and the outputs (unless it hides the broadcast button): the virtual
// camera, every broadcast stream, and the broadcast's pause.
class Core : public QObject
{
    Q_OBJECT

public:
    Core(::core::facade::Facades* core, AppShortcutManager* shortcuts);
    ~Core() override;

    Boxes* boxes() const;
    // Null in a build that hides the record button.
    SampleRecorder* recorder() const;

private:
    void createStreamShortcuts(::core::facade::Facades* core, AppShortcutManager* shortcuts);

    std::unique_ptr<Boxes> m_boxes;
    std::unique_ptr<SampleRecorder> m_recorder;
    std::list<ui::shortcuts::Shortcut> m_streamShortcuts;
};

} // namespace ui::shortcuts::controllers::video
