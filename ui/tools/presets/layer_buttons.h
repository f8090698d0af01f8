#pragma once

#include "ui/controls/iconed_button.h"

#include <QList>
#include <QMetaObject>
#include <QSharedPointer>
#include <QWidget>

#include <memory>

class QEvent;

namespace core::video::box {
class IBox;
}
namespace core::video::layer {
class ILayer;
}

namespace ui::tools::presets {

// What the four buttons bound to a box and a layer share: the icon button alone in a margin-less layout, the box
// (forgotten when it is destroyed), the layer, the connections to each and whether the row is hovered. The engine's
// changes reach a button queued, so it shows them one turn of the event loop later. A button acts only with a
// layer.
class LayerBoundButton : public QWidget
{
public:
    ~LayerBoundButton() override;

    void setBox(core::video::box::IBox* box);
    void setLayer(QSharedPointer<core::video::layer::ILayer> const& layer);
    void setLayerHovered(bool hovered);
    // Icon, state, visibility and tool tip from the box, the layer and the hover.
    virtual void updateButtonStates() = 0;

    core::video::box::IBox* box() const { return m_box; }
    QSharedPointer<core::video::layer::ILayer> const& layer() const { return m_layer; }
    bool isLayerHovered() const { return m_hovered; }
    ui::controls::IconedButton* iconButton() const { return m_button; }
    // The theme icon the button shows now.
    QString iconName() const { return m_iconName; }

protected:
    LayerBoundButton(QString const& iconName, QWidget* parent);

    // The layer's signal that changes what the button shows, connected queued to updateButtonStates().
    virtual void connectLayer(core::video::layer::ILayer* layer) = 0;
    // The menu buttons show what the layer asks for only once hovered, so a new layer alone changes nothing.
    virtual bool updatesOnNewLayer() const { return true; }
    virtual void onClicked() = 0;

    void showIcon(QString const& iconName, int stateId);
    void keepLayerConnection(QMetaObject::Connection const& connection);

private:
    void onBoxDestroyed(QObject* box);

    ui::controls::IconedButton* m_button = nullptr;
    core::video::box::IBox* m_box = nullptr;
    QSharedPointer<core::video::layer::ILayer> m_layer;
    QList<QMetaObject::Connection> m_boxConnections;
    QList<QMetaObject::Connection> m_layerConnections;
    bool m_hovered = false;
    QString m_iconName;
};

// A bound button whose tool tip follows the language.
class TranslatedLayerButton : public LayerBoundButton
{
public:
    ~TranslatedLayerButton() override;

    virtual void retranslateUI() = 0;

protected:
    using LayerBoundButton::LayerBoundButton;

    void changeEvent(QEvent* event) override;
};

// Locks the layer's position and size. Shows in the layouts where layers are placed freely, while the layer is
// locked or the row is hovered.
class LockButton : public TranslatedLayerButton
{
public:
    explicit LockButton(QWidget* parent = nullptr);
    ~LockButton() override;

    void updateButtonStates() override;
    void retranslateUI() override;

protected:
    void connectLayer(core::video::layer::ILayer* layer) override;
    void onClicked() override;
};

// Hides or shows the layer; stays visible while the layer is hidden.
class LayerVisibilityButton : public TranslatedLayerButton
{
public:
    explicit LayerVisibilityButton(QWidget* parent = nullptr);
    ~LayerVisibilityButton() override;

    void updateButtonStates() override;
    void retranslateUI() override;

protected:
    void connectLayer(core::video::layer::ILayer* layer) override;
    void onClicked() override;
};

// The "more" button of a row: opens the layer's source menu, shown only while the row is hovered.
class LayerMenuButtonBase : public LayerBoundButton
{
public:
    ~LayerMenuButtonBase() override;

    void updateButtonStates() override;
    // Opens the layer's menu and returns once it has closed; nothing without a layer.
    virtual void onMoreClicked() = 0;

protected:
    explicit LayerMenuButtonBase(QWidget* parent);

    void connectLayer(core::video::layer::ILayer* layer) override;
    bool updatesOnNewLayer() const override { return false; }
    void onClicked() override;
    // The point under the icon button's bottom-right corner, on the screen: where the menu opens.
    QPoint menuPoint() const;
};

// The menu of a layer row of a non-playlist layer: the source menu with the layer entries, "Properties" and the
// object tools.
class LayerMenuButton : public LayerMenuButtonBase
{
public:
    explicit LayerMenuButton(QWidget* parent = nullptr);
    ~LayerMenuButton() override;

    void onMoreClicked() override;
};

// The menu of a playlist layer's row: the source menu with the layer entries only; every opening is counted.
class PlaylistMenuButton : public LayerMenuButtonBase
{
public:
    explicit PlaylistMenuButton(QWidget* parent = nullptr);
    ~PlaylistMenuButton() override;

    void onMoreClicked() override;
};

// Opens the virtual-background settings of the selected layer; shows while the layer's virtual background is on or
// the row is hovered, accented while it is on.
class VirtualBackgroundButton : public QWidget
{
public:
    explicit VirtualBackgroundButton(QWidget* parent = nullptr);
    ~VirtualBackgroundButton() override;

    // The button follows no box.
    void setBox(core::video::box::IBox*) {}
    void setLayer(QSharedPointer<core::video::layer::ILayer> const& layer);
    void setLayerHovered(bool hovered);

    ui::controls::IconedButton* iconButton() const;

    class Impl;

private:
    std::unique_ptr<Impl> d;
};

// A row's button of only its click, hidden until the row is hovered, its tool tip following the language.
class RowHoverButton : public ui::controls::IconedButton
{
    Q_OBJECT

public:
    ~RowHoverButton() override;

    void setParentHovered(bool hovered);
    virtual void retranslateUI() = 0;

protected:
    RowHoverButton(QString const& iconName, QWidget* parent);

    void changeEvent(QEvent* event) override;
};

// The settings button of rows: shown while the row is hovered.
class PropertiesButton : public RowHoverButton
{
    Q_OBJECT

public:
    explicit PropertiesButton(QWidget* parent = nullptr);
    ~PropertiesButton() override;

    void retranslateUI() override;
};

// Removes the layer of the row: shown while the row is hovered.
class RemoveButton : public RowHoverButton
{
    Q_OBJECT

public:
    explicit RemoveButton(QWidget* parent = nullptr);
    ~RemoveButton() override;

    void retranslateUI() override;
};

} // namespace ui::tools::presets
