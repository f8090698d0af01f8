#include "ui/pointing_tool_tip.h"

#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/fonts.h"
#include "ui/helpers/translucency.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QPoint>
#include <QRegion>
#include <QResizeEvent>
#include <QString>
#include <QTextOption>
#include <QTransform>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

constexpr int minimumSide = 18;

// The body's black at this alpha keeps its near-white text at 4.5:1 over the day theme's white as over the night
// theme's dark grounds; the lighter body of before greyed out to 3.6:1 over white.
constexpr int bodyAlpha = 155;

bool arrowOnSide(ArrowOrientation orientation)
{
    return orientation == ArrowRight || orientation == ArrowLeft;
}

// The theme's text face at its size for the screen; without a theme, the face and size the built-in themes give
// their text.
QFont textFont()
{
    if (auto const theme = ui::common::currentTheme())
        return theme->textFont();
    return ui::fonts::regularPx(static_cast<int>(ui::common::types::DPIY(12)));
}

} // namespace

class PointingToolTip::Impl : public QWidget
{
public:
    Impl() : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    {
        translucent = ui::helpers::makeTranslucent(this);
        setMinimumSize(minimumSide, minimumSide);
        setObjectName(QStringLiteral("PointingToolTip"));
        // The theme's text face, scaled for the screen as all the interface's text is: a fixed small point size
        // was hard to read over a busy picture, and stayed small on a screen scaled up.
        if (common::theme::ThemeManager* const manager = ui::common::themeManager())
            connect(manager, &common::theme::ThemeManager::themeChanged, this, [this] {
                font = textFont();
                update();
                place(sizeForText());
            });
        // A position given before any text places a window of the empty text's size, not Qt's default size of
        // a new window.
        QSize const empty = sizeForText();
        resize(std::max(empty.width(), minimumSide), std::max(empty.height(), minimumSide));
    }

    QSize sizeForText() const
    {
        QRect const bounds = QFontMetrics(font).boundingRect(text);
        // The text is laid from its origin and clipped at its rectangle: the room it takes ends at the right of its
        // ink, which a first letter's bearing pushes past the ink's width (by 2 pixels at 200 %).
        int width = std::max(bounds.width(), bounds.right() + 1) + 10;
        int height = bounds.height() + 6;
        if (arrowOnSide(orientation))
            width += 3;
        else
            height += 3;
        return QSize(width, height);
    }

    void place(QSize size)
    {
        // The window cannot be smaller than its minimum size, and the tip only lands on the position when the
        // placement is worked out for the size the window really takes.
        int const w = std::max(size.width(), minimumSide);
        int const h = std::max(size.height(), minimumSide);
        double const angle = static_cast<int>(orientation) * 3.14159265 * 0.5;
        int const left = static_cast<int>(position.x() - w * std::sin(angle) * 0.5) - (w - 1) / 2;
        int const top = static_cast<int>(h * std::cos(angle) * 0.5 + position.y()) - (h - 1) / 2;
        setGeometry(left, top, w, h);
        // A turn of the arrow keeps the size: the cut follows it all the same.
        if (!translucent)
            setMask(QRegion(shape().toFillPolygon().toPolygon()));
    }

    QFont font = textFont();
    // The shape on a transparent ground where the desktop composites; otherwise the window is cut to the shape
    // and its body drawn opaque.
    bool translucent = true;
    QString text;
    QPoint position;
    ArrowOrientation orientation = ArrowDown;

    // The body with its arrow in the window's coordinates: drawn with the arrow on top and turned onto the edge the
    // orientation names.
    QPainterPath shape() const
    {
        double const w = width();
        double const h = height();
        bool const turned = arrowOnSide(orientation);
        double const W = turned ? h : w;
        double const H = turned ? w : h;

        QPainterPath path;
        path.moveTo(0, 6);
        path.quadTo(0, 3, 3, 3);
        path.lineTo(W / 2 - 6, 3);
        path.cubicTo(W / 2 - 3, 3, W / 2 - 1.5, 0, W / 2, 0);
        path.cubicTo(W / 2 + 1.5, 0, W / 2 + 3, 3, W / 2 + 6, 3);
        path.lineTo(W - 3, 3);
        path.quadTo(W, 3, W, 6);
        path.lineTo(W, H - 3);
        path.quadTo(W, H, W - 3, H);
        path.lineTo(3, H);
        path.quadTo(0, H, 0, H - 3);
        path.closeSubpath();

        QTransform turn;
        turn.translate(w / 2, h / 2);
        turn.rotate(static_cast<int>(orientation) * 90.0);
        turn.translate(-W / 2, -H / 2);
        return turn.map(path);
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        // Without a compositor the window is cut to the shape, so that beside the arrow the desktop shows.
        if (!translucent)
            setMask(QRegion(shape().toFillPolygon().toPolygon()));
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);

        QPainterPath const body = shape();
        painter.setPen(Qt::NoPen);
        if (translucent) {
            painter.fillPath(body, QColor(0, 0, 0, bodyAlpha));
        } else {
            // The body's black as it would show over the theme's ground, drawn opaque in the window cut to it.
            QColor const ground =
                ui::common::currentTheme() ? ui::common::currentTheme()->backgroundMiddle() : QColor(0x18, 0x1A, 0x1B);
            double const keep = 1.0 - bodyAlpha / 255.0;
            painter.fillRect(rect(),
                             QColor(static_cast<int>(ground.red() * keep), static_cast<int>(ground.green() * keep),
                                    static_cast<int>(ground.blue() * keep)));
        }

        // The text keeps clear of the arrow on whichever side it is.
        int const x = orientation == ArrowLeft ? 8 : 5;
        int const y = orientation == ArrowUp ? 6 : 3;
        int const textWidth = orientation == ArrowRight ? width() - x - 7 : width() - x - 4;
        int const textHeight = orientation == ArrowDown ? height() - y - 5 : height() - y - 2;
        QTextOption option(Qt::AlignLeft | Qt::AlignTop);
        option.setWrapMode(QTextOption::NoWrap);
        painter.setPen(QColor(255, 255, 255, 230));
        painter.setFont(font);
        painter.drawText(QRectF(x, y, textWidth, textHeight), text, option);
    }
};

PointingToolTip::PointingToolTip() : d(std::make_unique<Impl>()) {}

PointingToolTip::~PointingToolTip() = default;

void PointingToolTip::setText(QString const& text)
{
    if (d->text == text)
        return;
    d->text = text;
    d->update();
    d->place(d->sizeForText());
}

QString PointingToolTip::text() const
{
    return d->text;
}

void PointingToolTip::setArrorOrientation(ArrowOrientation orientation)
{
    if (d->orientation == orientation)
        return;
    d->orientation = orientation;
    d->update();
    d->place(d->sizeForText());
}

ArrowOrientation PointingToolTip::arrowOrientation() const
{
    return d->orientation;
}

void PointingToolTip::setPosition(QPoint const& position)
{
    if (d->position == position)
        return;
    d->position = position;
    d->place(d->size());
}

QPoint PointingToolTip::position() const
{
    return d->position;
}

void PointingToolTip::show()
{
    d->show();
}

void PointingToolTip::hide()
{
    d->hide();
}

bool PointingToolTip::isVisible() const
{
    return d->isVisible();
}

} // namespace ui
