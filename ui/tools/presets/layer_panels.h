#pragma once

#include "ui/tools/presets/types.h"

#include <QSharedPointer>
#include <QWidget>

#include <memory>

namespace core::video {
namespace box {
class IBox;
}
namespace layer {
class ILayer;
}
} // namespace core::video

namespace core::facade {
class Layers;
}

namespace ui::tools::presets {

// The layers facade and its ID of an engine's layer, for the parts of a row that already speak to the facade while
// the row is still handed the engine's layer: the ID at the layer's place in the scene that holds it. Nothing
// without a facade or for a layer no scene holds.
struct FacadeLayer
{
    core::facade::Layers* layers = nullptr;
    int id = 0;
};
FacadeLayer facadeLayerOf(QSharedPointer<core::video::layer::ILayer> const& layer);

// What a layer row drives of the panel it hosts. A row picks the kind from the layer's source and builds a new
// panel only when the kind changes; a kept panel is handed box, layer and state again.
class LayerPanelBase : public QWidget
{
    Q_OBJECT

public:
    using QWidget::QWidget;

    virtual void setBox(core::video::box::IBox* box) = 0;
    // The same layer object again changes nothing.
    virtual void setLayer(QSharedPointer<core::video::layer::ILayer> const& layer) = 0;
    virtual void setLayerState(VideoLayerState state) = 0;
    // 0 standard, 1 pageable, 2 movie, 3 playlist.
    virtual int type() const = 0;
    virtual bool isExpanded() const;

signals:
    void expandChanged();
    void layerPropertiesRequired();
    void deletionRequired();
};

// The kind a layer's row needs: 3 for a playlist layer, 2 for an active movie or web video, 1 for an active PDF
// document, 0 for everything else (no layer, nothing in the playlist, no active item, any other source).
int layerPanelTypeFor(QSharedPointer<core::video::layer::ILayer> const& layer);

class LayerPanelDriver;

// What every kind does alike for its row: the box, the layer, the state and the hover go to the kind's own part.
class TitledLayerPanel : public LayerPanelBase
{
    Q_OBJECT

public:
    void setBox(core::video::box::IBox* box) override;
    void setLayer(QSharedPointer<core::video::layer::ILayer> const& layer) override;
    void setLayerState(VideoLayerState state) override;
    int type() const override { return m_type; }

protected:
    TitledLayerPanel(int type, QWidget* parent) : LayerPanelBase(parent), m_type(type) {}

    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    virtual LayerPanelDriver& driver() const = 0;

    int const m_type;
};

// Any layer without controls of its own: title row and buttons.
class StandardLayerPanel : public TitledLayerPanel
{
    Q_OBJECT

public:
    explicit StandardLayerPanel(QWidget* parent = nullptr);
    ~StandardLayerPanel() override;

private:
    LayerPanelDriver& driver() const override;

    class Impl;
    std::unique_ptr<Impl> d;
};

// A PDF document: page buttons while hovered, the page index and the page slider.
class PageableLayerPanel : public TitledLayerPanel
{
    Q_OBJECT

public:
    explicit PageableLayerPanel(QWidget* parent = nullptr);
    ~PageableLayerPanel() override;

private:
    LayerPanelDriver& driver() const override;

    class Impl;
    std::unique_ptr<Impl> d;
};

// A movie or a web video: play/pause, the elapsed time and the position slider.
class MovieLayerPanel : public TitledLayerPanel
{
    Q_OBJECT

public:
    explicit MovieLayerPanel(QWidget* parent = nullptr);
    ~MovieLayerPanel() override;

private:
    LayerPanelDriver& driver() const override;

    class Impl;
    std::unique_ptr<Impl> d;
};

// A playlist layer: the expand button, previous and next item for long playlists, and the playlist's progress.
class PlaylistLayerPanel : public TitledLayerPanel
{
    Q_OBJECT

public:
    explicit PlaylistLayerPanel(QWidget* parent = nullptr);
    ~PlaylistLayerPanel() override;

    bool isExpanded() const override;
    // Announces expandChanged() even when nothing changed.
    void setExpanded(bool expanded);

private:
    LayerPanelDriver& driver() const override;

    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::tools::presets
