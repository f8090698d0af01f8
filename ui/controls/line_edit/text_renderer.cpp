/*
 * Measures and paints the one line of text inside a line edit, with its caret and selection.
 * layoutText sets textRect from the font and the widget's size whenever the text, font, size or
 * alignment changes; paintEvent then shifts that rectangle until the caret is in view, so the
 * scroll position lives in textRect.left() between paints. Caret and selection are read from the
 * shared cursor and selector at paint time, so the owner must ask for a repaint after changing
 * them. A state change picks the colours and starts or stops the blink, which keeps itself going
 * by starting the next fade when one finishes.
 */
#include "ui/controls/line_edit/text_renderer.h"

#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/controls/line_edit/text_cursor.h"
#include "ui/controls/line_edit/text_selector.h"
#include "ui/helpers/animation/animation_manager.h"
#include "ui/helpers/animation/color.h"
#include "ui/helpers/dpi.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QTextOption>

namespace ui::controls {

namespace {

constexpr int blinkHalfMs = 500;
constexpr int blinkHoldMs = 100;

// Keeps the red, green and blue parts, so the two ends of a caret fade differ in opacity alone.
QColor transparent(QColor color)
{
    color.setAlpha(0);
    return color;
}

// The caret blinks and is painted in these two states only; an error without focus shows none.
bool isFocusState(ui::common::State const& state)
{
    return state.id() == LineEdit::focusStateId() || state.id() == LineEdit::focusErrorStateId();
}

// Relies on the state ids running without a break from normal to readonly, since the loop fills
// each id between them. A new state id outside that span would get no colours here.
ui::common::ColorTable defaultTable(QColor const& color, QColor const& disabled)
{
    ui::common::ColorTable table;
    for (int id = LineEdit::normalStateId(); id <= LineEdit::readonlyStateId(); ++id)
        table.setStateColors(id, color, color, color, disabled);
    return table;
}

} // namespace

class LineEdit::TextRenderer::Impl : public QObject
{
public:
    // Runs while the renderer's own d is still unset, so it reaches the widget through the owner
    // pointer and must not call renderer methods that use d.
    Impl(TextRenderer* owner, TextCursor* textCursor, TextSelector* textSelector)
        : renderer(owner), cursor(textCursor), selector(textSelector)
    {
        textColors = defaultTable(QColor(QStringLiteral("#667A83")), QColor(QStringLiteral("#B1C1C7")));
        placeholderColors = defaultTable(QColor(QStringLiteral("#94A2A8")), QColor(QStringLiteral("#B1C1C7")));
        caretColor.setColor(cursorColor);
        layoutText();
        textOption.setWrapMode(QTextOption::NoWrap);
        connect(&caretColor, &ui::helpers::animation::Color::changed, this, [this] { renderer->update(); });
        connect(&caretColor, &ui::helpers::animation::Color::finished, this, [this] { cursorAnimationFinished(); });
    }

    QFontMetrics metrics() const { return renderer->fontMetrics(); }

    void layoutText()
    {
        QFontMetrics const fm = metrics();
        int const width = renderer->width();
        int const height = renderer->height();
        int const textWidth = fm.horizontalAdvance(text);
        int const fontHeight = fm.height();

        // The left edge is not touched here, which keeps the scroll position while the user types.
        // QRect's right and bottom are inclusive, hence the -1: text 30 wide starting at 0 ends at
        // 29.
        textRect.setRight(textRect.left() + textWidth - 1);
        textRect.setTop(int((height - fontHeight) * 0.5));
        textRect.setBottom(textRect.top() + fontHeight - 1);
        // Only text narrower than the widget is aligned; wider text is placed by scrolling alone.
        // With a width of 100 and text 30 wide, right alignment covers 70 to 99 and centring
        // covers 35 to 64.
        if (textWidth < width) {
            if (alignment == Qt::AlignRight) {
                textRect.setLeft(width - textWidth);
                textRect.setRight(width - 1);
            } else if (alignment == Qt::AlignCenter) {
                textRect.setLeft(int(int(width * 0.5) - textWidth * 0.5));
                textRect.setRight(textRect.left() + textWidth - 1);
            }
        }
    }

    QRect caretRect() const
    {
        QFontMetrics const fm = metrics();
        int const position = cursor->position();
        // The caret's x is the width of the text before it, so it follows the same font measure as
        // the selection's edges.
        int const x = fm.horizontalAdvance(text.left(position));
        int width = ui::helpers::considerDpiX(1);
        // In insert mode the caret covers the next character. At the end of the text, or before a
        // character of zero width, it stays a thin line.
        if (insertMode && position >= 0 && position < text.size()) {
            int const next = fm.horizontalAdvance(text.mid(position, 1));
            if (next > 0)
                width = next;
        }
        return QRect(textRect.left() + x, textRect.top(), width, fm.height());
    }

    QRect selectionRect() const
    {
        // Call only while something is selected: QString::left with -1 returns the whole string,
        // so unset ends would give a meaningless rectangle.
        QFontMetrics const fm = metrics();
        int const x1 = textRect.left() + fm.horizontalAdvance(text.left(selector->left()));
        int const x2 = textRect.left() + fm.horizontalAdvance(text.left(selector->right())) - 1;
        return QRect(QPoint(x1, textRect.top()), QPoint(x2, textRect.bottom()));
    }

    // Brings the caret back into view by moving the text; the text stays where it was moved for later paints.
    void scrollToCaret(QRect& caret)
    {
        // Text and caret move by the same amount, so they stay aligned: a caret at -12 shifts both
        // by 12 and lands at 0.
        int const c = caret.left();
        int const width = renderer->width();
        int shift = 0;
        if (c < 0)
            shift = -c;
        else if (c > width)
            shift = width - c;
        textRect.translate(shift, 0);
        caret.translate(shift, 0);
    }

    void cursorAnimationFinished()
    {
        // Without the animation timer a fade would end at once and start the next one from its own end, for ever.
        if (!ui::helpers::animation::AnimationManager::instance())
            return;
        // A fully faded caret fades in next, any other fades out, so the two directions alternate.
        if (caretColor.currentColor().alpha() <= 0)
            caretColor.transToColor(cursorColor, blinkHalfMs, blinkHoldMs);
        else
            caretColor.transToColor(transparent(cursorColor), blinkHalfMs, blinkHoldMs);
    }

    void setState(ui::common::State const& newState)
    {
        state = newState;
        if (isFocusState(state)) {
            // Starts from the solid colour, so the caret is visible at once when the field gets
            // the focus, wherever the last blink stopped.
            caretColor.setColor(cursorColor);
            // Without the animation timer the caret stays solid rather than fading out at once.
            if (ui::helpers::animation::AnimationManager::instance())
                caretColor.transToColor(transparent(cursorColor), blinkHalfMs, blinkHoldMs);
        } else {
            caretColor.stop();
            // update() only schedules a paint, so the colours set below are already in place when
            // it runs.
            renderer->update();
        }
        shownTextColor.setColor(textColors.color(state));
        shownPlaceholderColor.setColor(placeholderColors.color(state));
    }

    TextRenderer* renderer;
    TextCursor* cursor;
    TextSelector* selector;
    int alignment = Qt::AlignLeft;
    // Holds the shown text or the placeholder alike; placeholderRender chooses just the colour it
    // is drawn in.
    QString text;
    QRect textRect = QRect(0, 0, 0, 0);
    QTextOption textOption;
    bool placeholderRender = false;
    bool readonly = false;
    bool insertMode = false;
    ui::common::State state;
    ui::common::ColorTable textColors;
    ui::common::ColorTable placeholderColors;
    QColor cursorColor = Qt::black;
    ui::helpers::animation::Color caretColor{QColor(Qt::black)};
    ui::helpers::animation::Color shownTextColor{QColor()};
    ui::helpers::animation::Color shownPlaceholderColor{QColor()};
};

LineEdit::TextRenderer::TextRenderer(LineEdit* lineEdit, TextCursor* cursor, TextSelector* selector)
    : QWidget(lineEdit), d(new Impl(this, cursor, selector))
{}

LineEdit::TextRenderer::~TextRenderer()
{
    delete d;
}

void LineEdit::TextRenderer::setText(QString const& text)
{
    d->text = text;
    d->layoutText();
    update();
}

void LineEdit::TextRenderer::setTextColors(ui::common::ColorTable const& colors)
{
    d->textColors = colors;
    // The shown colour is looked up once per change and not at paint time, so a new table has to
    // be applied to the current state here.
    d->shownTextColor.setColor(d->textColors.color(d->state));
    update();
}

ui::common::ColorTable LineEdit::TextRenderer::textColors() const
{
    return d->textColors;
}

void LineEdit::TextRenderer::setPlaceholderTextColors(ui::common::ColorTable const& colors)
{
    d->placeholderColors = colors;
    d->shownPlaceholderColor.setColor(d->placeholderColors.color(d->state));
    update();
}

void LineEdit::TextRenderer::setState(ui::common::State const& state)
{
    d->setState(state);
}

void LineEdit::TextRenderer::setCursorColor(QColor const& color)
{
    d->cursorColor = color;
}

void LineEdit::TextRenderer::setPlaceholderRender(bool placeholder)
{
    d->placeholderRender = placeholder;
}

void LineEdit::TextRenderer::enableInsertMode(bool insertMode)
{
    d->insertMode = insertMode;
}

void LineEdit::TextRenderer::setReadonly(bool readonly)
{
    d->readonly = readonly;
    update();
}

Qt::AlignmentFlag LineEdit::TextRenderer::textAlignment() const
{
    return Qt::AlignmentFlag(d->alignment);
}

void LineEdit::TextRenderer::setTextAlignment(Qt::AlignmentFlag alignment)
{
    d->alignment = alignment;
    d->layoutText();
    update();
}

int LineEdit::TextRenderer::offset() const
{
    // Scrolling happens in paintEvent, so after a caret move this still gives the old offset until
    // the next paint.
    return d->textRect.left();
}

void LineEdit::TextRenderer::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);

    // Must come before any drawing: the scroll moves textRect, from which the text and the
    // selection are placed.
    QRect caret = d->caretRect();
    d->scrollToCaret(caret);

    painter.setPen(d->placeholderRender ? d->shownPlaceholderColor.currentColor() : d->shownTextColor.currentColor());
    painter.drawText(QRectF(d->textRect), d->text, d->textOption);

    painter.setPen(Qt::NoPen);
    bool const focused = isFocusState(d->state);
    if (focused && !d->readonly)
        painter.fillRect(caret, d->caretColor.currentColor());
    // Painted over the text, so the colour has to stay translucent for the characters to show
    // through. A readonly field shows its selection without the focus, but no caret.
    if ((focused || d->readonly) && d->selector->isSelected()) {
        QColor selection(QStringLiteral("#BBBBBB"));
        selection.setAlphaF(0.4);
        painter.fillRect(d->selectionRect(), selection);
    }
}

void LineEdit::TextRenderer::resizeEvent(QResizeEvent* event)
{
    d->layoutText();
    QWidget::resizeEvent(event);
}

void LineEdit::TextRenderer::changeEvent(QEvent* event)
{
    // The stored rectangle was measured with the old font, so its width and vertical place no
    // longer fit.
    if (event->type() == QEvent::FontChange)
        d->layoutText();
    QWidget::changeEvent(event);
}

} // namespace ui::controls
