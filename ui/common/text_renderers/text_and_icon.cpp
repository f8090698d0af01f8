/*
 * Lays out an optional icon and a text in a row or a column and draws both clipped to the given
 * rectangle. State changes go to both parts, and repaint requests from either come out through the
 * one signal here. The text is the keeper of the current state, because the icon may be missing or
 * replaced at any time. Measuring and drawing share the same icon size and gap, so a change to one
 * calculation usually needs the same change in the other.
 */
#include "ui/common/text_renderers/text_and_icon.h"

#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/common/svg_icon/svg_icon.h"
#include "ui/common/text_renderers/active_text_renderer.h"
#include "ui/helpers/dpi.h"

#include <QFont>
#include <QPainter>
#include <QRect>
#include <QSize>
#include <QString>

#include <algorithm>

namespace ui::common {

struct TextAndIcon::Impl
{
    explicit Impl(TextAndIcon* owner) : owner(owner) {}

    // Zero without an icon, so the layout sums need no separate case for it.
    QSize iconSize() const { return icon ? icon->recomendedSize() : QSize(0, 0); }
    // There is a gap only when there are two things to keep apart.
    int gap() const { return icon && !text.text().isEmpty() ? spacing : 0; }

    // The default is scaled for the screen's resolution; setSpacing stores its pixels as given.
    int spacing = helpers::considerDpiX(6);
    TextAndIcon* owner;
    Qt::Orientation orientation = Qt::Horizontal;
    ActiveTextRenderer text;
    std::unique_ptr<SvgIcon> icon;
};

TextAndIcon::TextAndIcon() : d(std::make_unique<Impl>(this))
{
    d->text.setAlignment(Qt::AlignLeft);
    connect(&d->text, &ActiveTextRenderer::repaintNeeded, this, &TextAndIcon::repaintNeeded, Qt::DirectConnection);
}

TextAndIcon::~TextAndIcon() = default;

void TextAndIcon::setText(QString const& text)
{
    d->text.setText(text);
}

QString TextAndIcon::text() const
{
    return d->text.text();
}

void TextAndIcon::setTextFont(QFont const& font)
{
    d->text.setFont(font);
}

QFont TextAndIcon::textFont() const
{
    return d->text.font();
}

void TextAndIcon::setTextColors(ColorTable const& colors)
{
    d->text.setColors(colors);
}

ColorTable TextAndIcon::textColors() const
{
    return d->text.colors();
}

void TextAndIcon::setWordWrap(bool wordWrap)
{
    d->text.setWordWrap(wordWrap);
}

bool TextAndIcon::wordWrap() const
{
    return d->text.wordWrap();
}

// The old icon is dropped before the new one is tried, so a path that fails to load removes the
// icon. That changes the picture only if there was one, hence the conditional signal.
void TextAndIcon::setIcon(QString const& path)
{
    bool const hadIcon = d->icon != nullptr;
    d->icon.reset();
    // The icon object logs an icon that cannot be loaded and stays empty; such an icon is no icon here.
    auto icon = std::make_unique<SvgIcon>(path);
    if (!icon->isValid()) {
        if (hadIcon)
            emit repaintNeeded();
        return;
    }
    d->icon = std::move(icon);
    // A fresh icon knows nothing of the control's state, so it takes over the text's. The signal
    // is connected afterwards, which leaves the single emit below to announce the change.
    d->icon->setState(d->text.state());
    connect(d->icon.get(), &SvgIcon::repaintNeeded, this, &TextAndIcon::repaintNeeded, Qt::DirectConnection);
    emit repaintNeeded();
}

void TextAndIcon::setOrientation(Qt::Orientation orientation)
{
    if (orientation == d->orientation)
        return;
    d->orientation = orientation;
    // In a row the text starts right beside the icon. In a column its rectangle is at least as
    // wide as the icon, and centring puts the text under it.
    d->text.setAlignment(orientation == Qt::Horizontal ? Qt::AlignLeft : Qt::AlignHCenter);
    emit repaintNeeded();
}

Qt::Orientation TextAndIcon::orientation() const
{
    return d->orientation;
}

void TextAndIcon::setSpacing(int spacing)
{
    if (spacing == d->spacing)
        return;
    d->spacing = spacing;
    emit repaintNeeded();
}

int TextAndIcon::spacing() const
{
    return d->spacing;
}

void TextAndIcon::setState(State const& state)
{
    if (d->icon)
        d->icon->setState(state);
    d->text.setState(state);
}

void TextAndIcon::transToState(State const& state)
{
    if (d->icon)
        d->icon->transToState(state);
    d->text.transToState(state);
}

State TextAndIcon::state() const
{
    return d->text.state();
}

QSize TextAndIcon::recomendedSize(int width) const
{
    // 4800 pixels stand in for "no limit", so the sums below work on a plain number.
    int const w = width < 0 ? 4800 : width;
    QSize const icon = d->iconSize();
    int const gap = d->gap();
    if (d->orientation == Qt::Horizontal) {
        // With an icon 16 by 16, a gap of 6 and a width of 100, the text may take 78; if it comes
        // out 50 by 20, the result is 72 by 20. At a width of 20 nothing is left for the text, and
        // the icon's size alone is returned.
        int const textWidth = w - icon.width() - gap;
        if (textWidth <= 0)
            return QSize(icon.width(), std::max(icon.height(), 0));
        QSize const text = d->text.boundingSize(textWidth);
        return QSize(icon.width() + text.width() + gap, std::max(text.height(), icon.height()));
    }
    int const columnWidth = std::max(w, icon.width());
    return QSize(columnWidth, icon.height() + gap + d->text.boundingSize(columnWidth).height());
}

QSize TextAndIcon::minimumSize() const
{
    return d->icon ? d->icon->recomendedSize() : QSize(-1, -1);
}

void TextAndIcon::draw(QPainter* painter, QRect const& rect)
{
    if (!painter)
        return;
    int const x = rect.x();
    int const y = rect.y();
    int const width = std::max(rect.width(), 0);
    int const height = std::max(rect.height(), 0);
    QSize const icon = d->iconSize();
    int gap = d->gap();
    QRect iconRect;
    QRect textRect;
    if (d->orientation == Qt::Horizontal) {
        // At a width of 100 with an icon of 16 and a gap of 6, the room is 78 and the row starts
        // at x. At 20 the room would be -2, so text and gap are dropped and the icon starts 2 in.
        // At 10 the centring would give -3, and the icon is held at x with its right side clipped.
        int room = width - icon.width() - gap;
        int textHeight = 0;
        if (room < 1) {
            room = 0;
            gap = 0;
        } else {
            textHeight = d->text.boundingSize(room).height();
        }
        // At the left while the text has room; the icon alone is centred.
        int const x0 = std::max(x, x + (width - icon.width() - room - gap) / 2);
        iconRect = QRect(QPoint(x0, y + (height - icon.height()) / 2), icon);
        textRect = QRect(x0 + icon.width() + gap, y + (height - textHeight) / 2, room, textHeight);
    } else {
        int const textWidth = std::max(width, icon.width());
        // In a height of 60, an icon of 16, a gap of 6 and a text of 20 leave 18 over: the icon
        // starts 9 down and the text 31 down. A taller text is cut to the room of 38.
        int const room = height - icon.height() - gap;
        int textHeight = 0;
        if (room < 0)
            gap = 0;
        else
            textHeight = std::min(room, d->text.boundingSize(textWidth).height());
        int const y0 = std::max(y, y + (height - icon.height() - textHeight - gap) / 2);
        iconRect = QRect(QPoint(x + (width - icon.width()) / 2, y0), icon);
        textRect = QRect(x + (width - textWidth) / 2, y0 + icon.height() + gap, textWidth, textHeight);
    }
    painter->save();
    // An icon larger than the rectangle would otherwise paint outside it. Intersecting keeps a
    // clip the caller has already set, and the save and restore around it hand the painter back
    // unchanged.
    painter->setClipRect(QRect(x, y, width, height), Qt::IntersectClip);
    if (d->icon)
        d->icon->draw(painter, iconRect);
    d->text.draw(painter, textRect);
    painter->restore();
}

} // namespace ui::common

#include "moc_text_and_icon.cpp"
