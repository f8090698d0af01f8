#pragma once

#include "ui/services.h"

#include <QPointer>
#include <QWidget>

class QHBoxLayout;

namespace core::facade {
class Facades;
}

namespace ui::tools::presets {

class LayerMenuButton;
class LayerMenuButtonBase;
class LayerVisibilityButton;
class LockButton;
class PlaylistMenuButton;
class PropertiesButton;
class RemoveButton;
class VirtualBackgroundButton;

// What both strips at the end of a layer row share: properties, lock, visibility, remove (only while the scene can
// lose a layer) and a menu button, the row's scene and layer (by their IDs) and hover handed to them, and the
// properties and remove clicks turned into the strip's own signals. The facades the strip was made with go to every
// button; without them no button shows a layer, and the remove button goes once a scene is set.
class LayerButtonStripBase : public QWidget
{
    Q_OBJECT

public:
    ~LayerButtonStripBase() override;

    // The collection's ID of the scene; -1 for none.
    void setScene(int sceneId);
    // The Layers facade's ID of the layer; 0 for none.
    void setLayer(int layerId);
    void setLayerHovered(bool hovered);
    bool hasVisibleButtons() const;

    // Null while the scene cannot lose a layer.
    RemoveButton* removeButton() const { return m_remove; }
    PropertiesButton* propertiesButton() const { return m_properties; }
    LockButton* lockButton() const { return m_lock; }
    LayerVisibilityButton* visibilityButton() const { return m_visibility; }

public slots:
    void updateButtonStates();
    void updateRemoveButton();

signals:
    void hasVisibleButtonsChanged();
    void layerPropertiesRequired();
    void deletionRequired();

protected:
    // The facades are not owned and outlive the strip; null means no engine.
    LayerButtonStripBase(core::facade::Facades* core, QWidget* parent);

    // Lays the buttons out, the virtual-background button (when there is one) first and the menu last. With
    // keepEveryPlace every hidden button keeps its place, else only the menu does.
    void addButtons(LayerMenuButtonBase* menu, VirtualBackgroundButton* virtualBackground, bool keepEveryPlace);
    LayerMenuButtonBase* menu() const { return m_menu; }
    VirtualBackgroundButton* virtualBackground() const { return m_virtualBackground; }
    void showRemoveButton();

private:
    void hideRemoveButton();
    bool anyButtonVisible() const;

    core::facade::Facades* const m_core;
    int m_sceneId = -1;
    int m_layerId = 0;
    QHBoxLayout* m_layout = nullptr;
    PropertiesButton* m_properties = nullptr;
    LockButton* m_lock = nullptr;
    LayerVisibilityButton* m_visibility = nullptr;
    QPointer<RemoveButton> m_remove;
    LayerMenuButtonBase* m_menu = nullptr;
    VirtualBackgroundButton* m_virtualBackground = nullptr;
    bool m_hovered = false;
    bool m_hasVisibleButtons = false;
};

// The buttons at the end of a layer row of the movie, pageable and standard panels, left to right: virtual
// background, properties, lock, visibility, remove (only while the scene can lose a layer) and menu.
class CommonLayerButtons : public LayerButtonStripBase
{
    Q_OBJECT

public:
    // The services go to the layer menu.
    CommonLayerButtons(core::facade::Facades* core, Services const& services, QWidget* parent = nullptr);
    ~CommonLayerButtons() override;

    LayerMenuButton* menuButton() const;
    VirtualBackgroundButton* virtualBackgroundButton() const { return virtualBackground(); }
};

// The buttons at the end of a playlist layer's row: properties, lock, visibility, remove (only while the scene can
// lose a layer) and the playlist menu.
class PlaylistLayerButtons : public LayerButtonStripBase
{
    Q_OBJECT

public:
    // The services go to the layer menu.
    PlaylistLayerButtons(core::facade::Facades* core, Services const& services, QWidget* parent = nullptr);
    ~PlaylistLayerButtons() override;

    PlaylistMenuButton* menuButton() const;
};

} // namespace ui::tools::presets
