#pragma once

#include <QObject>
#include <QSharedPointer>

#include <list>

namespace core::video {
class DrawObjectItem;
class IObjectItem;
namespace box {
class IBox;
class ICollection;
} // namespace box
namespace layer {
class ILayer;
}
} // namespace core::video

namespace ui::shortcuts {
class Shortcut;
}

namespace ui::shortcuts::controllers::video {

// The layer commands, the effects toggle and the drawing toggle on the current scene: the scene of the object
// controller's selection, else the one the overlay window shows. Each runs after the key event that triggered it
// and does nothing when its target is missing.
class Boxes : public QObject
{
    Q_OBJECT

public:
    explicit Boxes(::core::video::box::ICollection* collection);
    ~Boxes() override;

    ::core::video::box::IBox* targetBox() const;
    // The selected layer, else the target scene's active layer.
    QSharedPointer<::core::video::layer::ILayer> targetLayer() const;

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

    ::core::video::box::ICollection* const m_collection;
    std::list<ui::shortcuts::Shortcut> m_shortcuts;
};

// The drawing object the drawing toggle acts on: the selected object when it is a drawing, else the first drawing
// of the target scene; null when there is none.
QSharedPointer<::core::video::IObjectItem> getActiveDrawObjectItem(::core::video::box::ICollection* collection);

} // namespace ui::shortcuts::controllers::video
