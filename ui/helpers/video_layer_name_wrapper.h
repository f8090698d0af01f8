#pragma once

#include <QObject>
#include <QString>

#include <memory>

namespace core::facade {
class Layers;
}

namespace ui::helpers {

// The display name of one layer, the name of the item it plays, and when it changes.
class VideoLayerNameWrapper : public QObject
{
    Q_OBJECT

public:
    // The layers' facade is not owned; null leaves the wrapper without layers.
    explicit VideoLayerNameWrapper(core::facade::Layers* layers);
    ~VideoLayerNameWrapper() override;

    // Follows the layer of the facade's ID (0 for none) from now on and reports the new name; the layer already
    // followed changes nothing.
    void setLayer(int layerId);
    // Empty without a layer (also once the layer is gone); "Empty layer", translated, while it plays nothing.
    QString nameForLayer() const;

signals:
    void nameChanged();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::helpers
