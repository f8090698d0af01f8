#pragma once

#include <QObject>
#include <QSize>

#include <memory>

class QScreen;
class QWidget;

namespace ui::desktop::drawing {

class Painter;
class ToolSettings;

namespace whiteboard {
class Settings;
}

// The drawing target apart from the desktop: an ordinary window with a title bar holding one canvas over a white
// background of the settings' opacity. It first opens 800 by 600 design points, centred across the screen's
// available area and 120 below its top; later it keeps the place the user gave it.
//
// Threads: the UI thread only.
class Whiteboard : public QObject
{
    Q_OBJECT

public:
    explicit Whiteboard(whiteboard::Settings* settings);
    ~Whiteboard() override;

    // Shows the window (restored when minimised) and activates it; a screen, when given, is where it opens.
    void show(QScreen* screen);
    void hide();

    void setToolSettings(ToolSettings* toolSettings);
    void setPainter(Painter* painter);
    void flush();

    // 0 shown normally, 1 minimised, 2 hidden.
    int visualState() const;
    QSize canvasSize() const;

    // The window itself, for placing and looking at it.
    QWidget* window() const;

signals:
    void visualStateChanged();

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::desktop::drawing
