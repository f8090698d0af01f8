#pragma once

#include "ui/controls/iconed_button.h"
#include "ui/services.h"

#include <QList>
#include <QMetaObject>
#include <QWidget>

#include <memory>
#include <optional>

class QEvent;

namespace core::facade {
class Facades;
class Layers;
struct LayerInfo;
} // namespace core::facade

namespace ui::tools::presets {

// What the four buttons bound to a scene and a layer share: the icon button alone in a margin-less layout, the
// facades the button was made with, the scene's ID and the layer's ID (the Layers facade's), the facade's reports
// about either, and whether the row is hovered. The reports reach a button queued, so it shows them one turn of the
// event loop later. A button acts only with a layer that is still there; without facades it shows no layer and its
// clicks do nothing.
class LayerBoundButton : public QWidget
{
public:
    ~LayerBoundButton() override;

    // The collection's ID of the scene; -1 for none.
    void setScene(int sceneId);
    // The Layers facade's ID of the layer; 0 for none.
    void setLayer(int layerId);
    void setLayerHovered(bool hovered);
    // Icon, state, visibility and tool tip from the scene, the layer and the hover.
    virtual void updateButtonStates() = 0;

    int sceneId() const { return m_sceneId; }
    int layerId() const { return m_layerId; }
    bool isLayerHovered() const { return m_hovered; }
    ui::controls::IconedButton* iconButton() const { return m_button; }
    // The theme icon the button shows now.
    QString iconName() const { return m_iconName; }

protected:
    // The facades are not owned and outlive the button; null means no engine.
    LayerBoundButton(core::facade::Facades* core, QString const& iconName, QWidget* parent);

    core::facade::Facades* facades() const { return m_core; }
    // The layers facade of the facades; null without them.
    core::facade::Layers* layers() const;
    // The layer as the facade shows it now; nothing without one or once it is gone.
    std::optional<core::facade::LayerInfo> layer() const;
    // Whether the scene places its layers freely (the free layout and the global scene); false for a scene gone.
    bool sceneIsFree() const;
    // The menu buttons show what the layer asks for only once hovered, so a new layer alone changes nothing while
    // the row is not hovered.
    virtual bool updatesOnNewLayer() const { return true; }
    virtual void onClicked() = 0;

    void showIcon(QString const& iconName, int stateId);

private:
    void followFacade();

    core::facade::Facades* const m_core;
    ui::controls::IconedButton* m_button = nullptr;
    int m_sceneId = -1;
    int m_layerId = 0;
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
    explicit LockButton(core::facade::Facades* core, QWidget* parent = nullptr);
    ~LockButton() override;

    void updateButtonStates() override;
    void retranslateUI() override;

protected:
    void onClicked() override;
};

// Hides or shows the layer; stays visible while the layer is hidden.
class LayerVisibilityButton : public TranslatedLayerButton
{
public:
    explicit LayerVisibilityButton(core::facade::Facades* core, QWidget* parent = nullptr);
    ~LayerVisibilityButton() override;

    void updateButtonStates() override;
    void retranslateUI() override;

protected:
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
    // The services go to the source menu.
    LayerMenuButtonBase(core::facade::Facades* core, Services const& services, QWidget* parent);

    bool updatesOnNewLayer() const override { return false; }
    void onClicked() override;
    // The point under the icon button's bottom-right corner, on the screen: where the menu opens.
    QPoint menuPoint() const;

    Services const m_services;
};

// The menu of a layer row of a non-playlist layer: the source menu with the layer entries, "Properties" and the
// object tools.
class LayerMenuButton : public LayerMenuButtonBase
{
public:
    LayerMenuButton(core::facade::Facades* core, Services const& services, QWidget* parent = nullptr);
    ~LayerMenuButton() override;

    void onMoreClicked() override;
};

// The menu of a playlist layer's row: the source menu with the layer entries only; every opening is counted.
class PlaylistMenuButton : public LayerMenuButtonBase
{
public:
    PlaylistMenuButton(core::facade::Facades* core, Services const& services, QWidget* parent = nullptr);
    ~PlaylistMenuButton() override;

    void onMoreClicked() override;
};

// Opens the virtual-background settings of the selected layer; shows while the layer's virtual background is on or
// the row is hovered, accented while it is on.
class VirtualBackgroundButton : public QWidget
{
public:
    explicit VirtualBackgroundButton(core::facade::Facades* core, QWidget* parent = nullptr);
    ~VirtualBackgroundButton() override;

    // The Layers facade's ID of the layer; 0 for none.
    void setLayer(int layerId);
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
