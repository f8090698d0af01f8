#pragma once

#include <QObject>

#include <list>

namespace core::facade {
class Facades;
}

namespace ui::shortcuts {
class AppShortcutManager;
class Shortcut;
}

namespace ui::shortcuts::controllers::video {

// The layer commands, the effects toggle and the drawing toggle on the current scene: the scene of the selection,
// else the one the overlay window shows. Each runs after the key event that triggered it and does nothing when its
// target is missing. Scenes are named by their scene IDs, layers by the Layers facade's IDs.
class Boxes : public QObject
{
    Q_OBJECT

public:
    Boxes(::core::facade::Facades* core, AppShortcutManager* shortcuts);
    ~Boxes() override;

    // -1 for none.
    int targetScene() const;
    // The selected layer, else the target scene's active layer; 0 for none.
    int targetLayer() const;

public slots:
    void addNewLayer();
    void clearLayer();
    void bringLayerForward();
    void bringLayerToFront();
    void sendLayerBackward();
    void sendLayerToBack();
    void fitLayerToScreen();
    void lockUnlockLayer();
    void showHideEffects();
    void showHideDrawOverlay();

private:
    enum class Move
    {
        forward,
        toFront,
        backward,
        toBack,
    };
    void moveActiveLayer(Move move);

    ::core::facade::Facades* const m_core;
    std::list<ui::shortcuts::Shortcut> m_shortcuts;
};

// The Objects facade's ID of the drawing the drawing toggle acts on: the selected object when it is a drawing, else
// the first drawing of the target scene; 0 when there is none.
int activeDrawObject(::core::facade::Facades* core);

} // namespace ui::shortcuts::controllers::video
