#pragma once

#include <QObject>
#include <QSharedPointer>

namespace core::video {
class ICore;
namespace layer {
class ILayer;
}
} // namespace core::video

namespace ui::helpers {

// The layer the user has selected in the scene editor. Every selection change that leaves a layer selected is
// reported, also for the same layer; of a run of changes without a selected layer only the first is, once, with
// null.
class VideoLayerWatcher : public QObject
{
    Q_OBJECT

public:
    using LayerInterface = core::video::layer::ILayer;

    // The core is not owned. Nothing is reported until the selection first changes.
    explicit VideoLayerWatcher(core::video::ICore* core);

    // Null when nothing is selected or the core has no scenes yet.
    QSharedPointer<LayerInterface> activeLayer() const;

signals:
    void activeLayerChanged(QSharedPointer<LayerInterface> const& layer);

public slots:
    void onSelectionChanged();

private:
    core::video::ICore* m_core;
    // No layer was selected at the last look.
    bool noLayer = true;
};

} // namespace ui::helpers
