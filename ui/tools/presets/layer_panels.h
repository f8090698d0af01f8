#pragma once

#include "ui/services.h"
#include "ui/tools/presets/types.h"

#include <QWidget>

#include <memory>

namespace core::facade {
class Facades;
class Layers;
} // namespace core::facade

namespace ui::tools::presets {

// What a layer row drives of the panel it hosts. A row picks the kind from the layer's source and builds a new
// panel only when the kind changes; a kept panel is handed scene, layer and state again. The scene is named by the
// collection's scene ID, the layer by the Layers facade's ID. Every kind is made with the facades it reads the layer
// through and hands them to its buttons; without them (null) a panel shows no layer and its controls do nothing.
class LayerPanelBase : public QWidget
{
    Q_OBJECT

public:
    using QWidget::QWidget;

    // -1 for none.
    virtual void setScene(int sceneId) = 0;
    // 0 for none; the same layer again changes nothing.
    virtual void setLayer(int layerId) = 0;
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
// document, 0 for everything else (no layer or one gone, nothing in the playlist, no active item, any other source,
// no layers facade).
int layerPanelTypeFor(core::facade::Layers* layers, int layerId);

class LayerPanelDriver;

// What every kind does alike for its row: the scene, the layer, the state and the hover go to the kind's own part.
class TitledLayerPanel : public LayerPanelBase
{
    Q_OBJECT

public:
    void setScene(int sceneId) override;
    void setLayer(int layerId) override;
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
    // The services go to the row's menu.
    StandardLayerPanel(core::facade::Facades* core, Services const& services, QWidget* parent = nullptr);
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
    // The services go to the row's menu.
    PageableLayerPanel(core::facade::Facades* core, Services const& services, QWidget* parent = nullptr);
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
    // The services go to the row's menu.
    MovieLayerPanel(core::facade::Facades* core, Services const& services, QWidget* parent = nullptr);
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
    // The services go to the row's menu.
    PlaylistLayerPanel(core::facade::Facades* core, Services const& services, QWidget* parent = nullptr);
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
