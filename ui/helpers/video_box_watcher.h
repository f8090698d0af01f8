#pragma once

#include <QObject>

namespace core::facade {
class Facades;
}

namespace ui::helpers {

// The scene the panels work on: the one that holds the current selection, else the one shown in the preview.
// Reported on every selection change, also when the scene stays the same.
class VideoBoxWatcher : public QObject
{
    Q_OBJECT

public:
    // The facades are not owned and outlive the watcher. Nothing is reported until the selection first changes.
    explicit VideoBoxWatcher(core::facade::Facades* core);

    // The scene's ID; -1 when there is neither a selection in a scene nor a preview scene, or the engine has no
    // scenes yet.
    int currentScene() const;

signals:
    void sceneChanged(int id);

public slots:
    void onSelectionChanged();

private:
    core::facade::Facades* m_core;
};

} // namespace ui::helpers
