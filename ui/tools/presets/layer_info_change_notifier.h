#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

namespace core::facade {
class Layers;
}

namespace ui {
class LanguageChangeWatch;
}

namespace ui::tools::presets {

// Follows one layer for the widgets of its row: tells them when the layer's player switched to another source and
// when the text naming the layer may have changed, and gives that text. The layer is named by the layers facade's
// ID. Holds no widget. UI thread.
class LayerInfoChangeNotifier : public QObject
{
    Q_OBJECT

public:
    LayerInfoChangeNotifier();
    ~LayerInfoChangeNotifier() override;

    // The same layer again changes nothing; any other (none too: a null facade or ID 0) announces the name and the
    // source, in that order, before returning.
    void setLayer(core::facade::Layers* layers, int layerId);
    int layerId() const;

    // "Playlist" for a playlist layer, "Empty layer" without a source (or for a layer gone), else the source's name,
    // cut to the file name when it names an existing file.
    QString name() const;
    // The same, with the source's name whole.
    QString sourceName() const;

signals:
    void sourceChanged();
    void nameChanged();

private:
    void onSourceChanged(int layerId);

    QPointer<core::facade::Layers> m_layers;
    int m_layerId = 0;
    // The playlist item the layer played when last looked at; -1 for none.
    int m_item = -1;
    QMetaObject::Connection m_source;
    QMetaObject::Connection m_renamed;
    // Last, so that it goes first.
    std::unique_ptr<ui::LanguageChangeWatch> const m_language;
};

} // namespace ui::tools::presets
