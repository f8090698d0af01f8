#pragma once

#include "ui/services.h"

#include <QWidget>

class QDragEnterEvent;
class QDropEvent;
class QEvent;
class QMouseEvent;

namespace core::facade {
class Facades;
}

namespace ui::shortcuts {
class AppShortcutManager;
}

namespace ui::video {

class BoxBorder;
class BoxRenderer;
class PlusButton;

// The tile of one scene slot of the strip. It is bound to the slot, not to a scene: it shows whatever scene the
// scenes' facade has at its index, or the add button while the slot is empty. Through it the user edits,
// cuts, transitions, mutes and clears the scene, drops files on its layers and drags it elsewhere in the strip.
class Box : public QWidget
{
    Q_OBJECT

public:
    // The facades are not owned and outlive the tile. The services go to the tile's menus; the hidden features'
    // disabled scene mute leaves the mute button out (nothing is disabled without them). The scene shortcuts of the
    // tile's slot register with the services' shortcut manager; without one no key reaches the tile.
    Box(int index, core::facade::Facades* core, Services const& services, QWidget* parent);
    ~Box() override;

    void setIndex(int index);
    int index() const;

    // The parts of the tile, for the strip and for tests.
    BoxRenderer* renderer() const;
    BoxBorder* border() const;
    PlusButton* addButton() const;
    // The hover buttons by name: "trans", "mute", "clear", "more"; null for other names.
    QWidget* hoverButton(QString const& name) const;

signals:
    void dragStarted();
    void dragFinished();

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    class Impl;
    Impl* d;
};

} // namespace ui::video
