#pragma once

#include "ui/controls/base_button.h"

#include <memory>

class QFont;
class QMargins;
class QString;

namespace ui::common {
class ColorTable;
enum class SVGIconAnimationType;
namespace theme {
class Theme;
}
} // namespace ui::common

namespace ui::controls {

// The program's general push button: a flat rounded rectangle with an optional icon and a one-line text whose
// background, border and text colours glide between normal, hover, pressed and disabled. Styles 0 to 7 take every
// colour from the theme and follow its changes; Custom keeps the colours, radius, alignment and frame flags its
// owner sets.
class FlatButton : public BaseButton
{
    Q_OBJECT
    // Read-only, for tools that read what a shown button says (the window tests' widget probe).
    Q_PROPERTY(QString text READ text)

public:
    enum Style
    {
        Accent = 0,
        Second = 1,
        Transparent = 2,
        Controls = 3,
        Toggle = 4,
        TransparentToggle = 5,
        Link = 6,
        SecondLeft = 7,
        Custom = 8,
    };

    // Which corners the frame rounds; any other value rounds none.
    enum RoundingType : int
    {
        All = 0,
        Left = 1,
        Right = 2,
        Top = 3,
        Bottom = 4,
    };

    // Fixed colour sets for a Custom button.
    enum ColorSet : int
    {
        Default = 0,
        GreenHover = 1,
        Green = 2,
        Blue = 3,
        Pale = 4,
    };

    // A state id for activate(); the program uses 0 and 1.
    enum StandardState : int
    {
    };

    FlatButton(QString const& text, QWidget* parent, Style style);
    FlatButton(QString const& text, std::shared_ptr<ui::common::theme::Theme> theme, QWidget* parent, Style style);
    // An icon (a theme icon name or a resource path) before the text, the given number of pixels apart.
    FlatButton(QString const& iconPath, int spacing, QString const& text, QWidget* parent, Style style);
    FlatButton(QString const& iconPath, int spacing, QString const& text,
               std::shared_ptr<ui::common::theme::Theme> theme, QWidget* parent, Style style);
    FlatButton(QWidget* parent, Style style);
    FlatButton(std::shared_ptr<ui::common::theme::Theme> theme, QWidget* parent, Style style);
    ~FlatButton() override;

    Style style() const;
    void setStyle(Style style);

    // The button's state id becomes the given one; the visual state stays.
    void activate(StandardState state);

    void setText(QString const& text);
    QString text() const;
    void setIconPath(QString const& iconPath);
    void setIconAnimationType(ui::common::SVGIconAnimationType type);
    // The text's font; hides QWidget::setFont.
    void setFont(QFont const& font);
    QFont font() const;
    void setSpacing(int spacing);
    void setOrientation(Qt::Orientation orientation);

    Qt::Alignment alignment() const;
    int roundedRadius() const;
    RoundingType roundingType() const;
    // Stored for the next paint.
    void setRoundingType(RoundingType type);

    ui::common::ColorTable borderColors() const;
    ui::common::ColorTable backgroundColors() const;
    ui::common::ColorTable textColors() const;
    // Ends the icon's and the colours' animations at their targets.
    void finishAnimation();

    // The themed tool tip replaces Qt's own; it shows while the pointer is over the button.
    void setToolTip(QString const& text, Qt::Edge const& edge);
    void setToolTip(QString const& text);
    void setToolTipMargins(QMargins const& margins);

    // These act only in the Custom style.
    void setAlignment(Qt::Alignment alignment);
    void setEnabledBorder(bool enabled);
    void setEnabledBackground(bool enabled);
    void setBorderColors(ui::common::ColorTable const& colors);
    void setBackgroundColors(ui::common::ColorTable const& colors);
    void setTextColors(ui::common::ColorTable const& colors);
    void setRoundedRadius(double radius, RoundingType type);
    void applyColorSet(ColorSet set, int stateId);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void onStateChanged(ui::common::State const& state) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

// New buttons without parent for the caller to own, in the dialogs' font and height.
FlatButton* createActionButton(QString const& text);
FlatButton* createCancelButton(QString const& text);
FlatButton* createLinkButton(QString const& iconPath, int spacing, QString const& text);

} // namespace ui::controls
