#pragma once

#include <QObject>
#include <Qt>

#include <memory>

class QFont;
class QMargins;
class QRect;
class QWidget;

namespace ui::controls {

// The themed tool tip of the custom controls: a balloon with one text that points at its widget, or at a
// rectangle of it, from the side given. A child of the widget it explains; deleting it removes the balloon.
class Tooltip : public QObject
{
    Q_OBJECT

public:
    Tooltip(Qt::Edge const& edge, QWidget* widget);
    ~Tooltip() override;

    Qt::Edge edge() const;
    void setTooltip(QString const& text);
    // The text shown, for the controls that re-translate it and for their tests.
    QString tooltip() const;
    void setFont(QFont const& font);
    // How far the pointed-at rectangle is grown on each side.
    void setMargins(QMargins const& margins);
    // The pointed-at rectangle in the widget's coordinates; an invalid one means the whole widget.
    void setAnchor(QRect const& anchor);
    // True shows the balloon when there is a text and it is not shown yet (a shown balloon stays where it is);
    // false, or an empty text, hides it.
    void setVisible(bool visible);

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::controls
