#include "ui/controls/title_line_edit.h"

#include "ui/common/color_table.h"
#include "ui/common/contrast.h"
#include "ui/common/state.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/fonts.h"
#include "ui/helpers/animation/number.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QPainter>

namespace ui::controls {

namespace {

constexpr int titleUnderlineFadeMs = 300;

QColor titleUnderlineColor()
{
    return QColor(QStringLiteral("#B1C1C7"));
}

QPen const& titleUnderlinePen()
{
    static QPen const pen = [] {
        QPen p(QBrush(titleUnderlineColor()), double(1_dpy), Qt::CustomDashLine, Qt::SquareCap, Qt::BevelJoin);
        p.setDashPattern({4.0, 4.0});
        return p;
    }();
    return pen;
}

// The field's own background table with the theme's light background behind a title at rest, in focus and
// read-only, so that the title reads like a label on the panel it lies on; the error states keep the field's colours.
// White is that background in the day theme only: the night theme's light text would vanish on it.
ui::common::ColorTable titleBackgroundFrom(ui::common::ColorTable table)
{
    std::shared_ptr<ui::common::theme::Theme> const theme = ui::common::currentTheme();
    QColor const background = theme ? theme->backgroundLight() : QColor(Qt::white);
    for (int id : {LineEdit::normalStateId(), LineEdit::focusStateId(), LineEdit::readonlyStateId()})
        table.setStateColors(id, background);
    return table;
}

} // namespace

class TitleLineEdit::Impl : public QObject
{
public:
    explicit Impl(TitleLineEdit* owner) : q(owner)
    {
        connect(&underlineAlpha, &ui::helpers::animation::Number::valueChanged, q, [this] { q->update(); });
    }

    void fadeIn()
    {
        if (underlineShown)
            return;
        underlineShown = true;
        underlineAlpha.setValue(0.0);
        underlineAlpha.transToValue(1.0, titleUnderlineFadeMs);
    }

    void fadeOut()
    {
        if (!underlineShown)
            return;
        underlineShown = false;
        underlineAlpha.setValue(1.0);
        underlineAlpha.transToValue(0.0, titleUnderlineFadeMs);
        // A long title at rest reads from its start.
        q->setTextCursorPosition(0);
    }

    // While the title is edited the underline stays, wherever the pointer goes.
    void onPointer(bool over)
    {
        if (q->isReadonly() || editing)
            return;
        if (over)
            fadeIn();
        else
            fadeOut();
        q->update();
    }

    // The field takes the theme's colours on a theme change; the title then lays its own look over them. The
    // dashed underline is the title's sign of being edited: the field's focus frame would lie over the underline's
    // row and hide it.
    void onThemeChanged()
    {
        q->setBackgroundColors(titleBackgroundFrom(q->backgroundColors()));
        q->setFocusFrameColors(ui::common::ColorTable(Qt::transparent));
        // The underline is all that tells an editable title from a label: its light grey stays where it shows on
        // the title's background, and the theme's dimmer icon colours take over where it barely does (on white).
        if (std::shared_ptr<ui::common::theme::Theme> const theme = ui::common::currentTheme()) {
            ui::common::ColorTable const icons = theme->icon();
            underlineColor = common::firstReadableOn({theme->backgroundLight()},
                                                     {titleUnderlineColor(), icons.disabled(0), icons.normal(0)},
                                                     common::iconContrast);
        }
    }

    TitleLineEdit* q;
    bool underlineShown = false;
    bool editing = false;
    QString savedText;
    QColor underlineColor = titleUnderlineColor();
    ui::helpers::animation::Number underlineAlpha{0.0};
};

TitleLineEdit::TitleLineEdit(QWidget* parent) : LineEdit(parent), d(new Impl(this))
{
    setFont(ui::fonts::regularPx(11_dpy));
    setBorderEnabled(false);
    layout()->setContentsMargins(3_dpx, 0, 5_dpx, 4_dpy);
    d->onThemeChanged();
    setTextAlignment(Qt::AlignLeft);
    // After the field's own handler, which has just put the theme's colours back.
    if (auto* const manager = ui::common::themeManager())
        connect(manager, &ui::common::theme::ThemeManager::themeChanged, d, [this] { d->onThemeChanged(); });
}

TitleLineEdit::~TitleLineEdit()
{
    d->underlineAlpha.stop();
    delete d;
}

void TitleLineEdit::keyPressEvent(QKeyEvent* event)
{
    if (!isReadonly() && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        clearFocus();
        event->accept();
        return;
    }
    LineEdit::keyPressEvent(event);
}

void TitleLineEdit::focusInEvent(QFocusEvent* event)
{
    LineEdit::focusInEvent(event);
    // Coming back from a popup (the title's own menu) the edit goes on from where it was.
    if (isReadonly() || (d->editing && event->reason() == Qt::PopupFocusReason))
        return;
    d->savedText = text();
    d->editing = true;
    d->fadeIn();
    update();
}

void TitleLineEdit::focusOutEvent(QFocusEvent* event)
{
    LineEdit::focusOutEvent(event);
    // A popup over the title (its own menu, say) takes the keyboard for a while but leaves the title the focus:
    // the edit is not over, and an emptied title must not come back under a paste from that menu.
    if (isReadonly() || !d->editing || hasFocus())
        return;
    d->editing = false;
    d->fadeOut();
    update();
    QString const current = text();
    if (current == d->savedText)
        return;
    if (current.isEmpty())
        setText(d->savedText);
    else
        emit titleTextChanged(current);
}

void TitleLineEdit::enterEvent(QEvent* event)
{
    LineEdit::enterEvent(event);
    d->onPointer(true);
}

void TitleLineEdit::leaveEvent(QEvent* event)
{
    LineEdit::leaveEvent(event);
    d->onPointer(false);
}

void TitleLineEdit::paintEvent(QPaintEvent* event)
{
    LineEdit::paintEvent(event);
    if (isReadonly())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPen pen = titleUnderlinePen();
    QColor color = d->underlineColor;
    color.setAlphaF(std::max(0.0, std::min(d->underlineAlpha.currentValue(), 1.0)));
    pen.setColor(color);
    painter.setPen(pen);
    double const y = height() - 1 - double(1_dpy);
    painter.drawLine(QPointF(0, y), QPointF(width() - 1, y));
}

} // namespace ui::controls

#include "moc_title_line_edit.cpp"
