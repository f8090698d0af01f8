#pragma once

#include <QObject>
#include <Qt>

class QColor;
class QRect;
class QSize;
class QWidget;

namespace ui::controls {

// One content widget in a frameless, translucent window beside an anchor, on a rounded background with a soft
// shadow and, when asked for, an arrow that points at the anchor. The popup tries the side the caller asks for
// first and the others after it, and is shown and hidden at once (no timers, no animations).
//
// Anchors are global rectangles: show(QRect, Qt::Edge) takes one as it is, show(QWidget*, ...) takes the widget's
// rectangle on the screen. The room the popup must fit into is the screen the anchor is on, whether or not the
// window has a parent: a parent only decides the window's lifetime. An owner that clears the window flags of
// popupWidget() makes it a child drawn inside its parent window instead: it is then placed in the parent's
// coordinates, kept inside the parent, always drawn see-through, and takes no grab.
class Popup : public QObject
{
    Q_OBJECT

public:
    // transparentForMouse false: a popup window that closes on a click outside it or on Escape. True: a tool-tip
    // window that lets the mouse through and closes only through hide(). The window is a child of the parent.
    Popup(bool transparentForMouse, QWidget* parent);
    ~Popup() override;

    // The previous content is deleted, not handed back. A content never resized by its owner takes its size hint.
    void setContent(QWidget* content);
    QWidget* content() const;

    void setCornerRadius(double radiusX, double radiusY);
    // Both radii truncated to whole pixels.
    QSize cornerRadius() const;
    void setArrowEnabled(bool enabled);
    bool isArrowEnabled() const;
    // Taken at the next rendering of the background (every show and placement renders it again). Until it is
    // called the background is the theme's middle ground, and follows theme switches.
    void setBackgroundColor(QColor const& color);

    // Nothing without content.
    void show(QRect const& anchor, Qt::Edge edge);
    // The anchor is the widget's rectangle grown by margin pixels on every side.
    void show(QWidget* anchorWidget, Qt::Edge edge, int margin);
    void showUnderWidget(QWidget* anchorWidget);
    // Fits the window to the content's size hint without moving it; nothing without content.
    void updatePopupSize();
    void hide();
    bool isVisible() const;
    // The window itself, for callers that style or inspect it.
    QWidget* popupWidget() const;

signals:
    // Before popupHidden() when the window hides while a mouse button is down: closed by a click.
    void popupHidenByMouseClick();
    void popupHidden();
    // After every show, also of a popup already visible.
    void popupShown();

private:
    class Impl;
    Impl* d;
};

} // namespace ui::controls
