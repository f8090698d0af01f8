#pragma once

#include <QObject>
#include <QSize>

#include <functional>
#include <memory>

namespace core::facade {
class Objects;
}

class QImage;
class QScreen;
class QString;
class QWidget;

namespace ui::desktop::drawing {

class Painter;
class ToolSettings;

namespace whiteboard {
class Settings;
}

// The floating, translucent bar that stays above the drawing while desktop drawing or the whiteboard is on: the
// switch to the whiteboard, the six tools, clear, undo, redo, the "more" menu (open a picture into the drawing,
// save it as PNG) and the end of drawing. It edits the shared tool settings and calls the current painter; neither
// is owned, and the painter may be null (then clear, undo and redo do nothing and are disabled).
//
// Threads: the UI thread only.
class ToolBar : public QObject
{
    Q_OBJECT

public:
    // The engine's objects facade holds the stamp library the stamp panel shows; it may be null.
    explicit ToolBar(ToolSettings* toolSettings, core::facade::Objects* objects = nullptr);
    ~ToolBar() override;

    // On the given screen, else the one the bar is on, else the primary one. Centred 58 points below the top of the
    // screen's available area unless the user moved it there before.
    void show(QScreen* screen);
    void hide();
    bool isVisible() const;

    // Negative: none. 0 or more is applied to the bar and its balloon on every show.
    void setNSWindowLevel(int level);
    void setPainter(Painter* painter);
    void setWhiteboardSettings(whiteboard::Settings* settings);
    void setWhiteboardChecked(bool checked);
    // The size of the whiteboard's canvas, asked for when the whiteboard is the target of Open File and Save File.
    void setWhiteboardSizeSource(std::function<QSize()> source);

    // Open File and Save File of the "more" menu: ask for a file and load it into the drawing, centred, or save
    // the drawing as a PNG picture of the drawing's size.
    void openFile();
    void saveFile();

    // The bar's window, for placing and looking at it.
    QWidget* window() const;
    // The panel its balloon shows now; null while it shows none.
    QWidget* shownPanel() const;

signals:
    void whiteboardClicked();
    void closeClicked();

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

// Reads a picture to put into a drawing: null for a file that is no picture, a damaged one, or one whose header
// declares a side over maxDrawingImageSide (refused before anything is decoded, and logged).
constexpr int maxDrawingImageSide = 16384;
QImage readDrawingImage(QString const& path);
// The name a drawing is saved under: the path, with ".png" added when it has no suffix.
QString drawingFileName(QString const& path);
// Saves the picture as PNG under drawingFileName(path); false when that failed (logged).
bool saveDrawingImage(QImage const& image, QString const& path);

} // namespace ui::desktop::drawing
