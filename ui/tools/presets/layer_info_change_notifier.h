#pragma once

#include <QMetaObject>
#include <QObject>
#include <QSharedPointer>
#include <QString>

namespace core::video::layer {
class ILayer;
}

namespace core::video::source::info {
class Info;
}

namespace ui::tools::presets {

// Follows one layer for the widgets of its row: tells them when the layer's player switched to another source and
// when the text naming the layer may have changed, and gives that text. Holds no widget. UI thread.
class LayerInfoChangeNotifier : public QObject
{
    Q_OBJECT

public:
    LayerInfoChangeNotifier();
    ~LayerInfoChangeNotifier() override;

    // The same layer again changes nothing; any other (null too) announces the source and, when the descriptor
    // changed, the name, before returning.
    void setLayer(QSharedPointer<core::video::layer::ILayer> const& layer);
    QSharedPointer<core::video::layer::ILayer> layer() const;

    // "Playlist" for a playlist layer, "Empty layer" without a source, else the source's name, cut to the file
    // name when it names an existing file.
    QString name() const;
    // The same, with the source's name whole.
    QString sourceName() const;

    void setSourceInfo(QSharedPointer<core::video::source::info::Info> const& info);
    QSharedPointer<core::video::source::info::Info> sourceInfo() const;

public slots:
    void onActivatedItemChanged();

signals:
    void sourceChanged();
    void nameChanged();

private:
    QSharedPointer<core::video::layer::ILayer> m_layer;
    QSharedPointer<core::video::source::info::Info> m_info;
    QMetaObject::Connection m_playerToSlot;
    QMetaObject::Connection m_playerToSignal;
    QMetaObject::Connection m_infoName;
};

} // namespace ui::tools::presets
