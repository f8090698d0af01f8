/*
 * Joins a text renderer, which holds text, font and layout, with a coloured state, which turns a
 * control's state into a colour. Layout setters pass on real changes and ask for a repaint
 * themselves; state changes do so through the coloured state's signal. The two halves meet in
 * draw, which hands over the current colour.
 */
#include "ui/common/text_renderers/active_text_renderer.h"

#include "ui/common/color_table.h"
#include "ui/common/colored_state.h"
#include "ui/common/state.h"
#include "ui/common/text_renderers/plain_text_renderer.h"

#include <QColor>
#include <QFont>
#include <QSize>
#include <QString>

namespace ui::common {

namespace {

int const colorTransitionMs = 200;

} // namespace

struct ActiveTextRenderer::Impl
{
    explicit Impl(ActiveTextRenderer* owner) : owner(owner) {}

    ActiveTextRenderer* owner;
    PlainTextRenderer text;
    ColoredState color;
};

ActiveTextRenderer::ActiveTextRenderer() : d(std::make_unique<Impl>(this))
{
    connect(&d->color, &ColoredState::currentColorChanged, this, &ActiveTextRenderer::repaintNeeded,
            Qt::DirectConnection);
}

ActiveTextRenderer::~ActiveTextRenderer() = default;

void ActiveTextRenderer::setText(QString const& text)
{
    if (text == d->text.text())
        return;
    d->text.setText(text);
    emit repaintNeeded();
}

QString ActiveTextRenderer::text() const
{
    return d->text.text();
}

void ActiveTextRenderer::setFont(QFont const& font)
{
    if (font == d->text.font())
        return;
    d->text.setFont(font);
    emit repaintNeeded();
}

QFont ActiveTextRenderer::font() const
{
    return d->text.font();
}

void ActiveTextRenderer::setAlignment(Qt::Alignment alignment)
{
    // The stored value is compared, and PlainTextRenderer completes it with left or top:
    // AlignRight alone is kept, and returned by alignment, as AlignRight with AlignTop.
    if (alignment == d->text.alignment())
        return;
    d->text.setAlignment(alignment);
    emit repaintNeeded();
}

Qt::Alignment ActiveTextRenderer::alignment() const
{
    return d->text.alignment();
}

void ActiveTextRenderer::setWordWrap(bool wordWrap)
{
    if (wordWrap == d->text.wordWrap())
        return;
    d->text.setWordWrap(wordWrap);
    emit repaintNeeded();
}

bool ActiveTextRenderer::wordWrap() const
{
    return d->text.wordWrap();
}

void ActiveTextRenderer::setColors(ColorTable const& colors)
{
    d->color.setTable(colors);
}

ColorTable ActiveTextRenderer::colors() const
{
    return d->color.table();
}

void ActiveTextRenderer::setState(State const& state)
{
    d->color.setState(state);
}

void ActiveTextRenderer::transToState(State const& state)
{
    d->color.transToState(state, colorTransitionMs);
}

State ActiveTextRenderer::state() const
{
    return d->color.state();
}

QSize ActiveTextRenderer::boundingSize(int maxWidth) const
{
    // A negative maxWidth measures the text in a box 4800 wide.
    return d->text.boundingSize(maxWidth);
}

void ActiveTextRenderer::draw(QPainter* painter, QRect const& rect)
{
    // Handing over an unchanged colour keeps the text's cached picture. Each new colour of a
    // transition has the picture painted again, but the measured layout is kept.
    d->text.setColor(d->color.currentColor());
    d->text.render(painter, rect);
}

} // namespace ui::common

#include "moc_active_text_renderer.cpp"
