#pragma once

#include <QObject>

namespace core::facade {
class Facades;
}

namespace ui::helpers {
class VideoLayerWatcher;
}

namespace ui::video::ballooned {

// The layer a balloon edits, by the Layers facade's ID: the layer selected now, as long as a scene holds it. A layer
// taken out of its scene, or let go by the engine, is edited no more, even while the selection still names it.
class EditedLayer : public QObject
{
    Q_OBJECT

public:
    // The facades are not owned and outlive this object; null edits nothing.
    explicit EditedLayer(core::facade::Facades* core);
    ~EditedLayer() override;

    // 0 while there is none.
    int id() const { return m_id; }

signals:
    // The selection changed (also to the same layer again), or the edited layer left its scene.
    void changed();

private:
    void follow();
    bool inScene(int layerId) const;

    core::facade::Facades* const m_core;
    // A child of this object.
    helpers::VideoLayerWatcher* const m_watcher;
    int m_id = 0;
};

} // namespace ui::video::ballooned
