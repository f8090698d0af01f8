#pragma once

#include <QPointer>
#include <QSharedPointer>
#include <QWidget>

class QHBoxLayout;

namespace core::video::box {
class IBox;
}
namespace core::video::layer {
class ILayer;
}

namespace ui::tools::presets {

class LayerMenuButton;
class LayerVisibilityButton;
class LockButton;
class PlaylistMenuButton;
class PropertiesButton;
class RemoveButton;
class VirtualBackgroundButton;

// The buttons at the end of a layer row of the movie, pageable and standard panels, left to right: virtual
// background, properties, lock, visibility, remove (only while the box can lose a layer) and menu. It hands the
// row's box, layer and hover to them and turns the properties and remove clicks into its own signals.
class CommonLayerButtons : public QWidget
{
    Q_OBJECT

public:
    explicit CommonLayerButtons(QWidget* parent = nullptr);
    ~CommonLayerButtons() override;

    void setBox(core::video::box::IBox* box);
    void setLayer(QSharedPointer<core::video::layer::ILayer> const& layer);
    void setLayerHovered(bool hovered);
    bool hasVisibleButtons() const;

    // Null while the box cannot lose a layer.
    RemoveButton* removeButton() const { return m_remove; }
    PropertiesButton* propertiesButton() const { return m_properties; }
    LockButton* lockButton() const { return m_lock; }
    LayerVisibilityButton* visibilityButton() const { return m_visibility; }
    LayerMenuButton* menuButton() const { return m_menu; }
    VirtualBackgroundButton* virtualBackgroundButton() const { return m_virtualBackground; }

public slots:
    void updateButtonStates();
    void onBoxDestroyed();
    void updateRemoveButton();

signals:
    void hasVisibleButtonsChanged();
    void layerPropertiesRequired();
    void deletionRequired();

private:
    void showRemoveButton();
    void hideRemoveButton();
    bool anyButtonVisible() const;

    core::video::box::IBox* m_box = nullptr;
    QSharedPointer<core::video::layer::ILayer> m_layer;
    QHBoxLayout* m_layout = nullptr;
    PropertiesButton* m_properties = nullptr;
    LockButton* m_lock = nullptr;
    LayerVisibilityButton* m_visibility = nullptr;
    QPointer<RemoveButton> m_remove;
    LayerMenuButton* m_menu = nullptr;
    VirtualBackgroundButton* m_virtualBackground = nullptr;
    bool m_hovered = false;
    bool m_hasVisibleButtons = false;
    QList<QMetaObject::Connection> m_boxConnections;
};

// The buttons at the end of a playlist layer's row: properties, lock, visibility, remove (only while the box can
// lose a layer) and the playlist menu.
class PlaylistLayerButtons : public QWidget
{
    Q_OBJECT

public:
    explicit PlaylistLayerButtons(QWidget* parent = nullptr);
    ~PlaylistLayerButtons() override;

    void setBox(core::video::box::IBox* box);
    void setLayer(QSharedPointer<core::video::layer::ILayer> const& layer);
    void setLayerHovered(bool hovered);
    bool hasVisibleButtons() const;

    // Null while the box cannot lose a layer.
    RemoveButton* removeButton() const { return m_remove; }
    PropertiesButton* propertiesButton() const { return m_properties; }
    LockButton* lockButton() const { return m_lock; }
    LayerVisibilityButton* visibilityButton() const { return m_visibility; }
    PlaylistMenuButton* menuButton() const { return m_menu; }

public slots:
    void updateButtonStates();
    void onBoxDestroyed();
    void updateRemoveButton();

signals:
    void hasVisibleButtonsChanged();
    void layerPropertiesRequired();
    void deletionRequired();

private:
    void showRemoveButton();
    void hideRemoveButton();
    bool anyButtonVisible() const;

    core::video::box::IBox* m_box = nullptr;
    QSharedPointer<core::video::layer::ILayer> m_layer;
    QHBoxLayout* m_layout = nullptr;
    PropertiesButton* m_properties = nullptr;
    LockButton* m_lock = nullptr;
    LayerVisibilityButton* m_visibility = nullptr;
    QPointer<RemoveButton> m_remove;
    PlaylistMenuButton* m_menu = nullptr;
    bool m_hovered = false;
    bool m_hasVisibleButtons = false;
    QList<QMetaObject::Connection> m_boxConnections;
};

} // namespace ui::tools::presets
