#pragma once

#include <QObject>

namespace core::facade {
class Facades;
}

namespace ui::helpers {

// The layer the user has selected in the scene editor, by the Layers facade's ID. Every selection change that leaves
// a layer selected is reported, also for the same layer; of a run of changes without a selected layer only the first
// is, once, with 0.
class VideoLayerWatcher : public QObject
{
    Q_OBJECT

public:
    // The facades are not owned and outlive the watcher. Nothing is reported until the selection first changes.
    explicit VideoLayerWatcher(core::facade::Facades* core);

    // 0 when nothing is selected, the engine has no scenes yet or there are no facades.
    int activeLayer() const;

signals:
    void activeLayerChanged(int layerId);

public slots:
    void onSelectionChanged(int layerId);

private:
    core::facade::Facades* m_core;
    // No layer was selected at the last look.
    bool noLayer = true;
};

} // namespace ui::helpers
