#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>

namespace ui::tools::draw {

// The tool the drawing panel asks for and shows as active. The first seven are the drawing tools' own numbers.
enum class ToolType : int
{
    Pen = 0,
    // 1 names no tool: asking for it does nothing.
    Fill = 2,
    Eraser = 3,
    // The shape tool with the shape already chosen.
    Shape = 4,
    MoveOverlay = 5,
    Stamp = 6,
    // Nothing is drawn and no blur area is edited.
    Cursor = 7,
    Rectangle = 8,
    Ellipse = 9,
    Arrow = 10,
    Blur = 11,
};

// What the panel shows when it opens.
struct DrawViewState
{
    // Rectangle, Ellipse or Arrow: the current shape, for the shape button's icon.
    ToolType shapeTool = ToolType::Rectangle;
    int weight = 1;
    // The alpha is the opacity.
    QColor color;
    bool blurExists = false;
    bool blurVisible = false;
    bool floatingTools = false;
};

// The drawing panel as its presenter drives it.
class IDrawView
{
public:
    virtual ~IDrawView() = default;

    virtual void setInitialState(DrawViewState const& state) = 0;
    // The tool's button becomes the only active one.
    virtual void setActiveTool(ToolType tool) = 0;
    // Opens the stamp menu with the items added since the last menu.
    virtual void showStampChoice() = 0;
    // A stamp by the SVG data of its preview.
    virtual void addStampItem(QByteArray const& icon, int index) = 0;
    virtual void showPenChoice() = 0;
    virtual void addPenItem(QImage const& icon, int key) = 0;
    virtual void removePenItem(int key) = 0;
    virtual void showDrawOverlayChoice() = 0;
    // A recent drawing by its picture file.
    virtual void addDrawOverlayItem(QString const& path, int key) = 0;
    virtual void removeDrawOverlayItem(int key) = 0;
    // Both buttons show while either is enabled.
    virtual void setStepButtonsEnabled(bool canUndo, bool canRedo) = 0;
    virtual void setToolWeight(int weight) = 0;
    virtual void setToolColor(QColor const& color) = 0;
    // The blur-visibility check box and the clear-blur button.
    virtual void setBlurControlsVisible(bool visible) = 0;
    virtual void setBlurVisibleChecked(bool checked) = 0;
    // False once the drawing has left its scene: the panel has nothing to drive any more.
    virtual void setEnabled(bool enabled) = 0;
};

} // namespace ui::tools::draw
