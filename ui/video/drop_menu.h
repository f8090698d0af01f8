#pragma once

#include <QObject>

class QDropEvent;
class QPoint;

namespace core::feature {
class IHiddenFeatures;
}

namespace ui::controls::menu {
class Menu;
}

namespace ui::video {

// The menu of one drop: onto the layer under the pointer, into a new layer, or as effects. Lives only while the
// drop event it was given does.
class DropMenu : public QObject
{
    Q_OBJECT

public:
    // With the hidden features' effect panel hidden there is no "Drop as effect"; without them (null) nothing is
    // hidden.
    DropMenu(QDropEvent* event, bool layerUnderDrop, core::feature::IHiddenFeatures const* hiddenFeatures);
    ~DropMenu() override;

    // With "Create new layer" the only choice, reports it at once without showing a menu.
    void exec(QPoint const& globalPosition);

    // The menu as built, for those who look at its entries; null without an event.
    ui::controls::menu::Menu* menu() const;

signals:
    void selectedLayerMenuPicked(QDropEvent* event);
    void newLayerMenuPicked(QDropEvent* event);
    void effectMenuPicked(QDropEvent* event);

public slots:
    void selectedLayerMenu();
    void newLayerMenu();
    void effectMenu();

private:
    void createMenuItems(bool layerUnderDrop, core::feature::IHiddenFeatures const* hiddenFeatures);

    QDropEvent* m_event = nullptr;
    bool m_singleChoice = false;
    ui::controls::menu::Menu* m_menu = nullptr;
};

} // namespace ui::video
