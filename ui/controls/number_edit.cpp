#include "ui/controls/number_edit.h"

#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/common/theme_access.h"
#include "ui/controls/line_edit/line_edit.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/svg_icon_widget.h"

#include <QIntValidator>
#include <QLocale>
#include <QPointer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

namespace ui::controls {

namespace {

// Judges typed text only while the field is edited: without the focus the field shows the value with its unit,
// which is no integer and must not be refused.
class NumberEditValidator : public QIntValidator
{
public:
    // The value is read with QString::toInt, which takes plain digits only: numbers written with the group
    // separators of the user's language ("1,000", "1.000") would be accepted here and read as 0.
    NumberEditValidator()
    {
        QLocale plainDigits = QLocale::c();
        plainDigits.setNumberOptions(QLocale::RejectGroupSeparator);
        setLocale(plainDigits);
    }

    State validate(QString& input, int& position) const override
    {
        position = 0;
        if (!active)
            return Acceptable;
        // The field takes only whole numbers, so the sign alone would be refused as unfinished: it is let through
        // where a negative number can follow, and refused where the range holds none.
        if (input == QLatin1String("-"))
            return minusAllowed ? Acceptable : Invalid;
        return QIntValidator::validate(input, position);
    }

    bool active = false;
    bool minusAllowed = false;
};

QString numberEditSuffix(NumberEditMode mode)
{
    switch (mode) {
    case NumberEditMode::Degrees:
        return QStringLiteral("\u00B0");
    case NumberEditMode::Percent:
        return QStringLiteral("%");
    case NumberEditMode::Plain:
        break;
    }
    return QString();
}

} // namespace

class NumberEdit::Impl : public LineEdit
{
public:
    explicit Impl(NumberEdit* owner) : LineEdit(owner), q(owner), validator(new NumberEditValidator())
    {
        setValidator(validator);
        if (auto* const manager = ui::common::themeManager())
            connect(manager, &ui::common::theme::ThemeManager::themeChanged, this, [this] { updateLabelColors(); });
    }

    // A label without a colour of the caller's is drawn in the theme's text colour, so that it reads on the field's
    // background in every theme.
    static QColor labelColor(QColor const& chosen)
    {
        if (chosen.isValid())
            return chosen;
        std::shared_ptr<ui::common::theme::Theme> const theme = ui::common::currentTheme();
        return theme ? theme->text().normal(0) : QColor(Qt::black);
    }

    void updateLabelColors()
    {
        if (prefixText)
            prefixText->setTextColor(labelColor(prefixTextColor));
        if (postfixText)
            postfixText->setTextColor(labelColor(postfixTextColor));
    }

    int bounded(int v) const { return std::max(minValue, std::min(v, maxValue)); }

    void refreshText()
    {
        QString text = QString::number(value);
        if (!hasFocus())
            text += numberEditSuffix(mode);
        setText(text);
    }

    void updateIconState()
    {
        if (!prefixIcon)
            return;
        auto const visual =
            isHovered() || hasFocus() ? ui::common::VisualState::hover : ui::common::VisualState::normal;
        prefixIcon->transToState(ui::common::State(0, visual));
    }

    void setValueByUser(int v)
    {
        if (v == value)
            return;
        value = v;
        emit q->valueChanged();
    }

    NumberEdit* q;
    NumberEditValidator* validator;
    QPointer<SvgIconWidget> prefixIcon;
    QPointer<PlainText> prefixText;
    QColor prefixTextColor;
    QPointer<PlainText> postfixText;
    QColor postfixTextColor;
    NumberEditMode mode = NumberEditMode::Plain;
    int value = 0;
    int minValue = 0;
    int maxValue = 1000;
    bool ignoreWheelEvent = false;

protected:
    void wheelEvent(QWheelEvent* event) override
    {
        if (!ignoreWheelEvent) {
            // Summed wider than int: a value set far outside the range must step into it, not wrap round.
            qint64 const stepped = qint64(value) + event->angleDelta().y() / 8;
            int const v = int(std::max<qint64>(minValue, std::min<qint64>(stepped, maxValue)));
            if (v != value) {
                setValueByUser(v);
                refreshText();
                event->accept();
                return;
            }
        }
        event->ignore();
    }

    void focusInEvent(QFocusEvent* event) override
    {
        // Back from a popup that left the field the focus (its own menu): the edit goes on as it was.
        if (validator->active) {
            LineEdit::focusInEvent(event);
            return;
        }
        refreshText();
        validator->active = true;
        LineEdit::focusInEvent(event);
        emit q->focusGot();
        updateIconState();
    }

    void focusOutEvent(QFocusEvent* event) override
    {
        LineEdit::focusOutEvent(event);
        // A popup over the field (its own clipboard menu, say) takes the keyboard for a while but leaves the field
        // the focus: the digits typed so far stay and nobody is told that the focus went.
        if (hasFocus())
            return;
        validator->active = false;
        refreshText();
        emit q->focusLost();
        updateIconState();
    }

    void enterEvent(QEvent* event) override
    {
        LineEdit::enterEvent(event);
        updateIconState();
    }

    void leaveEvent(QEvent* event) override
    {
        LineEdit::leaveEvent(event);
        updateIconState();
    }

    void textChangedEvent() override
    {
        int const n = text().toInt();
        if (hasFocus())
            setValueByUser(bounded(n));
        // A number on its way to the range (5 on the way to 50 in 10..100) stays as typed; one that can never get
        // there by more digits is replaced by the value.
        if (n < std::min(minValue, 0) || n > std::max(maxValue, 0))
            refreshText();
    }
};

NumberEdit::NumberEdit() : QWidget(nullptr), d(new Impl(this))
{
    auto* const layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(d);
    d->refreshText();
}

// The field is a child widget and goes with this one.
NumberEdit::~NumberEdit() = default;

LineEdit* NumberEdit::lineEdit() const
{
    return d;
}

void NumberEdit::setNumberMode(NumberEditMode mode, bool setDefaultRange)
{
    if (mode == d->mode)
        return;
    d->mode = mode;
    if (setDefaultRange) {
        if (mode == NumberEditMode::Degrees)
            setRange(0, 360);
        else if (mode == NumberEditMode::Percent)
            setRange(0, 100);
    }
    d->refreshText();
}

NumberEditMode NumberEdit::numberMode() const
{
    return d->mode;
}

void NumberEdit::setValue(int value)
{
    if (value == d->value)
        return;
    d->value = value;
    d->refreshText();
}

int NumberEdit::value() const
{
    return d->value;
}

void NumberEdit::setRange(int minValue, int maxValue)
{
    d->minValue = minValue;
    d->maxValue = maxValue;
    d->validator->minusAllowed = minValue < 0;
}

int NumberEdit::minValue() const
{
    return d->minValue;
}

int NumberEdit::maxValue() const
{
    return d->maxValue;
}

void NumberEdit::setIgnoreWheelEvent(bool ignore)
{
    d->ignoreWheelEvent = ignore;
}

void NumberEdit::setNumberColors(ui::common::ColorTable const& colors)
{
    d->setTextColors(colors);
}

void NumberEdit::setError(bool error)
{
    d->setError(error);
}

void NumberEdit::setPrefixIcon(QString const& path)
{
    if (d->prefixIcon) {
        d->prefixIcon->setPath(path);
        return;
    }
    d->prefixIcon = new SvgIconWidget(path, d);
    d->setPrefixWidget(d->prefixIcon);
    // The field deletes the prefix text it replaced.
    d->prefixText = nullptr;
    d->updateIconState();
}

namespace {

PlainText* numberEditLabel(QString const& text, QColor const& color, QWidget* parent)
{
    auto* const label = new PlainText(parent);
    label->setText(text);
    label->setAlignment(Qt::AlignCenter);
    label->setTextColor(color);
    return label;
}

} // namespace

void NumberEdit::setPrefixText(QString const& text)
{
    if (d->prefixText)
        d->prefixText->deleteLater();
    d->prefixText = numberEditLabel(text, Impl::labelColor(d->prefixTextColor), d);
    d->prefixIcon = nullptr;
    d->setPrefixWidget(d->prefixText);
}

void NumberEdit::setPrefixTextColors(QColor const& color)
{
    d->prefixTextColor = color;
    d->updateLabelColors();
}

void NumberEdit::setPostfixText(QString const& text)
{
    if (d->postfixText)
        d->postfixText->deleteLater();
    d->postfixText = numberEditLabel(text, Impl::labelColor(d->postfixTextColor), d);
    d->setPostfixWidget(d->postfixText);
}

void NumberEdit::setPostfixTextColors(QColor const& color)
{
    d->postfixTextColor = color;
    d->updateLabelColors();
}

} // namespace ui::controls

#include "moc_number_edit.cpp"
