#pragma once

#include <QObject>

#include <memory>

class QBrush;
class QRect;
class QWidget;

namespace ui::controls {

// A floating popup window beside a widget, holding one content widget: tooltips and small panels.
class Balloon : public QObject
{
    Q_OBJECT

public:
    // popupActivates: whether the popup window may take the keyboard focus when shown.
    explicit Balloon(bool popupActivates);
    ~Balloon() override;

    // Takes the widget in and shows it; null hides the balloon.
    void setContentWidget(QWidget* content);
    QWidget* contentWidget() const;
    void setBackground(QBrush const& brush);
    QBrush background() const;
    void setShadowEnabled(bool enabled);
    void setTransparentForInput(bool transparent);

    // Places the balloon outside the edge of the rectangle (in the anchor's coordinates, or on the screen without
    // an anchor), centred along it, and shows it; nothing while there is no content. trackMouse turns on mouse
    // tracking of the balloon.
    void show(QWidget* anchor, Qt::Edge edge, QRect const& anchorRect, bool trackMouse);
    void hide();
    bool isVisible() const;
    // The popup window, for its geometry.
    QWidget* window() const;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::controls
