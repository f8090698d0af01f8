#pragma once

#include <QWidget>

#include <memory>

class QByteArray;
class QEvent;
class QString;

namespace ui::window {

// The base of the program's own top-level windows outside the main window. The system's title bar, its buttons
// and the system's moving and resizing stay; the window is tinted with the window-header colour so that the title
// bar blends into the content, which is one main widget filling the window. Title, icon and tint are set once and
// do not follow theme changes.
class BaseWindow : public QWidget
{
    Q_OBJECT

public:
    BaseWindow();
    ~BaseWindow() override;

    void setTitle(QString const& title);
    // The previous main widget leaves the layout and is deleted when control returns to the event loop, so that a
    // caller still inside one of its handlers is safe. Null leaves the bare tint.
    void setMainWidget(QWidget* widget);
    // The height of the system's title bar in points, which subclasses size themselves around; 0 while the window
    // system gives the window no frame (no window manager, or before the window is first shown).
    int headerHeight() const;
    // The native view's own compositing layer. Windows here are always composited by the window system, so there
    // is nothing to switch.
    void setWantsLayer(bool wants);

protected:
    // Every native event goes on to Qt's standard processing.
    bool nativeEvent(QByteArray const& eventType, void* message, long* result) override;
    // Change events end here: subclasses get them in their own handlers, but the window does not pass them on to
    // QWidget's handling.
    void changeEvent(QEvent* event) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::window
