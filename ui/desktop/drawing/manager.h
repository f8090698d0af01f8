#pragma once

#include <QObject>
#include <QSize>

#include <memory>

class QScreen;

namespace core::facade {
class Objects;
}

namespace ui::desktop::drawing {

class Drawer;
class Painter;
class ToolBar;
class ToolSettings;
class Whiteboard;

// Where the user draws: over the whole desktop or on the whiteboard window.
enum class TargetType
{
    Desktop = 0,
    Whiteboard = 1,
};

// The way into drawing: it owns, for the whole run, the shared tool settings, one drawing for the desktop and one
// for the whiteboard with the whiteboard's settings, and, made when needed, the windows over the screens, the
// whiteboard window and the floating tool bar. Deactivating takes the windows away and keeps both drawings, so
// that the next activation shows them again.
//
// Threads: the UI thread only.
class Manager : public QObject
{
    Q_OBJECT

public:
    // The engine's objects facade holds the stamp library; null leaves the stamp panel with nothing to show.
    explicit Manager(core::facade::Objects* objects = nullptr);
    ~Manager() override;

    // Starts drawing on the current target, or shows the target again when drawing already.
    void activateDrawing();
    void deactivateDrawing();
    // 0 inactive, 2 active.
    int state() const;
    TargetType targetType() const;
    // Where the tool bar is shown; a screen that goes is forgotten.
    void setSpawnScreen(QScreen* screen);
    // The whiteboard canvas's size; -1 by -1 while there is no whiteboard.
    QSize whiteboardCanvasSize() const;

    // What is made while drawing, null otherwise; for placing and looking at them.
    ToolBar* toolBar() const;
    Drawer* drawer() const;
    Whiteboard* whiteboard() const;
    ToolSettings* toolSettings() const;
    Painter* desktopPainter() const;
    Painter* whiteboardPainter() const;

signals:
    void stateChanged();
    void targetTypeChanged();

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::desktop::drawing
