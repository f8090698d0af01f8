#pragma once

#include <QObject>
#include <Qt>

#include <memory>

class QBrush;
class QMargins;
class QRect;
class QWidget;

namespace ui::controls {

// A frameless, translucent window that shows a caller's content widget beside an anchor (a widget, a rectangle of
// a widget, or a rectangle on the screen), with a small arrow pointing at the anchor, a rounded dark body and an
// optional soft shadow. It takes the side asked for when the content fits into its bounds (by default the screen
// under the anchor) and falls back to the other sides otherwise. In hover mode it closes itself 500 ms after the
// pointer has left both the balloon and the anchor.
//
// The balloon never deletes its content: a replaced content, and the content of a destroyed balloon, is handed
// back without a parent and stays the caller's to delete.
//
// Tests drive the hover-mode delay through the window's child QTimer named "hoverHideTimer" (single-shot, 500 ms):
// whether it runs tells whether a close is pending, and invoking its timeout() closes the balloon as the delay's
// end would.
class Balloon : public QObject
{
    Q_OBJECT

public:
    // toolWindow true: a window above the others that takes no grab (tool tips, value bubbles). False: a popup
    // window that grabs mouse and keyboard and closes on a click outside it.
    explicit Balloon(bool toolWindow);
    ~Balloon() override;

    // Null hides the balloon. The previous content is given no parent.
    void setContentWidget(QWidget* content);
    QWidget* contentWidget() const;

    // The balloon stays inside the widget's rectangle less the margins, or inside the rectangle (global).
    void setBoundWidget(QWidget* widget, QMargins const& margins);
    void setBoundRect(QRect const& rect);
    // Back to the screen under the anchor.
    void clearBounds();

    void setBackground(QBrush const& brush);
    void setShadowEnabled(bool enabled);
    // The pointer passes through the window.
    void setTransparentForInput(bool transparent);

    // Beside the anchor widget's rectangle anchorRect (in the widget's coordinates; an invalid one means the whole
    // widget), or beside anchorRect on the screen when the widget is null. Nothing without content.
    void show(QWidget* anchor, Qt::Edge edge, QRect const& anchorRect, bool hoverMode);
    void hide();
    bool isVisible() const;
    // Switching it on while the pointer is over neither the balloon nor the anchor closes the balloon at once.
    void setHoverMode(bool hoverMode);
    // The native stacking level applied on every show; a negative level applies none.
    void setWindowLevel(int level);

    // The balloon's window, for its geometry.
    QWidget* window() const;

public slots:
    // Places a visible balloon again; owners call it when the anchor moves.
    void updatePopupGeometry();

signals:
    // The window hid, whatever hid it.
    void hided();

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::controls
