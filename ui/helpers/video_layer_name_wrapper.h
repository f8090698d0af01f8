#pragma once

#include <QObject>
#include <QSharedPointer>
#include <QString>

#include <memory>

namespace core::video::layer {
class ILayer;
}

namespace ui::helpers {

// The display name of one layer, the name of the source its player plays, and when it changes.
class VideoLayerNameWrapper : public QObject
{
    Q_OBJECT

public:
    VideoLayerNameWrapper();
    ~VideoLayerNameWrapper() override;

    // Follows the layer's player from now on and reports the new name; the layer already followed changes nothing.
    void setLayer(QSharedPointer<core::video::layer::ILayer> const& layer);
    // Empty without a layer; "Empty layer", translated, while its player plays nothing.
    QString nameForLayer() const;

signals:
    void nameChanged();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::helpers
