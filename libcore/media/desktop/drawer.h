#pragma once

#include <QColor>
#include <QObject>

#include <memory>

namespace core::media::desktop {

enum class DrawerTool
{
    // Drawing is off; the windows let every input through to what lies below.
    None = 0,
    Pen = 1,
    // Strokes of transparent pen colour, which wipe out what was drawn.
    Eraser = 2,
};

// Strokes drawn over the desktop: one transparent, frameless window over each screen there is when the drawer is
// made, each with a canvas of its own, sharing the tool, the pen colour and the weight. Screens added or removed
// later are not followed. UI thread.
class Drawer : public QObject
{
    Q_OBJECT

public:
    // The window level of the drawing windows on systems that rank windows by number: above pop-up menus. On X11
    // the windows ask to stay on top instead.
    static constexpr int nsWindowLevel = 102;

    explicit Drawer(QObject* parent = nullptr);
    ~Drawer() override;

    void setTool(DrawerTool tool);
    DrawerTool tool() const;
    void setPenColor(QColor const& color);
    QColor penColor() const;
    void setToolWeight(double weight);
    double toolWeight() const;

    // Wipes every window that holds anything, undone strokes included.
    void clear();

signals:
    void toolChanged();
    void penColorChanged();
    void toolWeightChanged();

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::media::desktop
