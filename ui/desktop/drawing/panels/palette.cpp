/*
 * Lays out one button for each fixed colour, followed by one that opens a colour dialog, and
 * reports the result of both through colorClicked. A swatch carries its own colour, and the shared
 * click slot learns from the signal's sender which swatch it was. Nothing is remembered between
 * clicks, so picking the same colour twice reports it twice.
 */
#include "ui/desktop/drawing/panels/palette.h"

#include "ui/common/types/dpi.h"
#include "ui/common/widget_effects/border.h"
#include "ui/controls/base_button.h"
#include "ui/layouts/flow_layout.h"

#include <QColorDialog>
#include <QConicalGradient>
#include <QCoreApplication>
#include <QPaintEvent>
#include <QPainter>

namespace ui::desktop::drawing {

using common::types::DPIX;
using common::types::DPIY;

namespace {

// One opaque swatch with a faint rounded frame.
class ColorItem : public controls::BaseButton
{
public:
    explicit ColorItem(QColor const& color) : m_color(color)
    {
        setObjectName(QStringLiteral("swatch"));
        setFixedSize(int(DPIX(16)), int(DPIY(16)));
        setCursor(Qt::PointingHandCursor);
        auto* const border = new common::widget_effects::Border();
        border->setThickness(0.5);
        border->setCornerRadius(double(DPIX(2)));
        border->setType(common::widget_effects::Border::Inner);
        // The widget takes ownership of the effect, so nothing here has to delete it.
        setGraphicsEffect(border);
    }

    QColor color() const { return m_color; }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        painter.fillRect(event->rect(), m_color);
    }

private:
    QColor m_color;
};

// A colour wheel that opens the colour dialog.
class CustomColor : public controls::BaseButton
{
public:
    CustomColor()
    {
        setObjectName(QStringLiteral("customColor"));
        setFixedSize(int(DPIX(16)), int(DPIY(16)));
        setCursor(Qt::PointingHandCursor);
        // These margins shrink contentsRect, in which the wheel is drawn, and so keep the circle
        // off the widget's edge.
        setContentsMargins(int(DPIX(1)), int(DPIY(1)), int(DPIX(1)), int(DPIY(1)));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        static char const* const stops[] = {"#FF0000", "#FF9900", "#CCFF00", "#CCFF00", "#33FF00", "#00FF66",
                                            "#00FFFF", "#0066FF", "#2800C7", "#A900D4", "#EB008D"};
        QRectF const area = contentsRect();
        QConicalGradient wheel(area.left() + area.width() * 0.5, area.top() + area.height() * 0.5, 0);
        // The eleven colours sit at 0, 1/11 and so on up to 10/11 of a turn, about 33 degrees
        // apart. The third and fourth are equal, which leaves a plain stretch between 2/11 and
        // 3/11.
        for (int i = 0; i < 11; ++i)
            wheel.setColorAt(i / 11.0, QColor(stops[i]));
        // The first colour returns at the full turn, so the last stretch blends back into it;
        // otherwise a hard edge would show at angle 0.
        wheel.setColorAt(1.0, QColor(stops[0]));
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(wheel);
        painter.drawEllipse(area);
    }
};

} // namespace

Palette::Palette()
{
    auto* const layout = new controls::layouts::FlowLayout();
    layout->setHorizontalSpacing(int(DPIX(5)));
    layout->setVerticalSpacing(int(DPIY(5)));
    layout->setContentsMargins(0, 0, 0, 0);
    // With the layout installed first, each button added below becomes a child of the panel at
    // once.
    setLayout(layout);
    for (QColor const& color : swatchColors()) {
        auto* const item = new ColorItem(color);
        layout->addWidget(item);
        connect(item, &controls::BaseButton::clicked, this, &Palette::onItemClicked);
    }
    auto* const custom = new CustomColor();
    layout->addWidget(custom);
    connect(custom, &controls::BaseButton::clicked, this, &Palette::onCustomColorClicked);
}

Palette::~Palette() = default;

QVector<QColor> Palette::swatchColors()
{
    static char const* const names[] = {"#FF0000", "#FF9900", "#FFE600", "#6DEF3F", "#00FFC2", "#00D1FF", "#0066FF",
                                        "#7000FF", "#EB00FF", "#FF0099", "#989898", "#000000", "#FFFFFF"};
    QVector<QColor> colors;
    for (char const* name : names)
        colors.append(QColor(name));
    return colors;
}

void Palette::onItemClicked()
{
    // ColorItem has no Q_OBJECT, which qobject_cast would require. When the slot is called
    // directly, sender() is null and nothing is reported.
    if (auto const* const item = dynamic_cast<ColorItem const*>(sender()))
        emit colorClicked(item->color());
}

void Palette::onCustomColorClicked()
{
    // exec runs its own event loop and returns once the dialog has closed, so the dialog can live
    // on the stack. The alpha option is not switched on, so the chosen colour is opaque.
    QColorDialog dialog;
    dialog.setWindowTitle(QCoreApplication::translate("Mix", "Custom Color"));
    if (dialog.exec() == QDialog::Accepted)
        emit colorClicked(dialog.selectedColor());
}

} // namespace ui::desktop::drawing

#include "moc_palette.cpp"
