#pragma once

#include "ui/controls/base_button.h"

#include <memory>

namespace ui::common {
class ColorTable;
}

namespace ui::controls {

// A themed flat push button with a caption: the accent look for the button that confirms, the plain look for the
// others.
class FlatButton : public BaseButton
{
    Q_OBJECT

public:
    enum Style
    {
        Accent = 0,
        Plain = 1,
        // Keeps the colours, alignment and frame flags its owner sets.
        Custom = 8,
    };

    // A state id for activate(); the program uses 0 and 1.
    enum StandardState : int
    {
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

    FlatButton(QWidget* parent, Style style);
    // A theme icon before the text, the given number of pixels apart.
    FlatButton(QString const& iconPath, int spacing, QString const& text, QWidget* parent, Style style);
    ~FlatButton() override;

    Style style() const;
    void setStyle(Style style);
    RoundingType roundingType() const;
    // Stored for the next paint.
    void setRoundingType(RoundingType type);
    void setText(QString const& text);
    QString text() const;

    // The button's state id becomes the given one; the visual state stays.
    void activate(StandardState state);

    // These act only in the Custom style.
    void setAlignment(Qt::Alignment alignment);
    void setEnabledBorder(bool enabled);
    void setEnabledBackground(bool enabled);
    void setTextColors(ui::common::ColorTable const& colors);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void onStateChanged(ui::common::State const& state) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void paintCustom();
    // Where the icon and the text go: the pair is placed by the alignment within the contents.
    QRect contentRect() const;
    QRect textRect() const;
    void placeIcon();

    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::controls
