#pragma once

#include <QWidget>

#include <memory>

namespace ui::controls {

class Popup;

// The colour chooser of the tool panels: the hue panel, an opacity slider, the fixed palette, the user's own
// colours and a button that adds the current colour to them. The user's colours are one list shared by every
// colour panel, read from the application's settings when a panel is made and written back when it goes away.
class ColorPanel : public QWidget
{
    Q_OBJECT

public:
    // With margins, eight points of room on every side.
    explicit ColorPanel(bool margins, QWidget* parent = nullptr);
    ~ColorPanel() override;

    // Emits nothing.
    void setCurrentColor(QColor const& color);
    // The complete colour, alpha included.
    QColor currentColor() const;

    // Shows the panel in the popup, which must already hold it as its content: as wide as widthWidget less 10
    // pixels, on the bottom edge of the anchor grown by two points, or right under the anchor.
    void showInPopup(Popup* popup, QWidget* widthWidget, QWidget* anchor, QColor const& color);
    void showInPopupUnderWidget(Popup* popup, QWidget* widthWidget, QWidget* anchor, QColor const& color);

    // Passed to the hue panel, whose colour box is always shown.
    void setAllowColorDialog(bool allow);

signals:
    // Intermediate while the opacity or the hue slider is dragged.
    void colorChanged(QColor const& color, bool intermediate);

protected:
    // The tool tips follow a language change.
    void changeEvent(QEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::controls
