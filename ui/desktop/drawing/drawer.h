#pragma once

#include <QObject>

#include <memory>

namespace ui::desktop::drawing {

class Painter;
class ToolSettings;

// The native stacking level of the windows that draw over the desktop; the tool bar and its balloon sit one higher.
int nsDesktopDrawWindowLevel();

// The drawing surface over the desktop: one borderless, see-through window on top of the others for every screen,
// each holding a canvas of the shared drawing. The windows follow screens being plugged in and removed, let the
// mouse through while the arrow is the tool, and step below an application-modal dialog while one is open.
// Neither the tool settings nor the painter are owned; either may be null.
//
// Threads: the UI thread only.
class Drawer : public QObject
{
    Q_OBJECT

public:
    Drawer();
    ~Drawer() override;

    // One window per screen; a second call while shown does nothing.
    void show();
    // The windows go (deleted later).
    void hide();

    void setToolSettings(ToolSettings* toolSettings);
    void setPainter(Painter* painter);
    // Commits an open text entry and a stroke in progress on every screen.
    void flush();

    // The windows, in the order of their making; for placing and looking at them.
    QList<QWidget*> windows() const;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::desktop::drawing
