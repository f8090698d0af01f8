#include "ui/controls/radio_button.h"

#include "ui/common/color_table.h"
#include "ui/common/text_renderers/text_and_icon.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/slider_icons/slider_icons.h"
#include "ui/fonts.h"

#include <QKeyEvent>
#include <QPainter>

namespace ui::controls {

namespace {

enum RadioCheckState
{
    radioUnchecked = 0,
    radioChecked = 1,
    radioLocked = 2,
};

} // namespace

void RadioButtonRelater::emitRadioButtonChecked(RadioButton* button)
{
    emit radioButtonChecked(button);
}

class RadioButton::Impl : public QObject
{
public:
    explicit Impl(RadioButton* owner) : owner(owner) {}

    void setCheckState(int state)
    {
        checkState = state;
        owner->activateState(state);
    }

    void announce()
    {
        if (relater)
            relater->emitRadioButtonChecked(owner);
    }

    void connectRelater()
    {
        if (relater)
            connect(relater.get(), &RadioButtonRelater::radioButtonChecked, this, &Impl::onGroupChecked);
    }

    void onGroupChecked(RadioButton* button)
    {
        if (button != owner && checkState == radioChecked)
            setCheckState(radioUnchecked);
    }

    RadioButton* owner;
    std::shared_ptr<RadioButtonRelater> relater;
    ui::common::TextAndIcon textAndIcon;
    int checkState = radioUnchecked;
};

RadioButton::RadioButton(QString const& text, std::shared_ptr<RadioButtonRelater> const& relater)
    : BaseButton((registerSliderIcons(), nullptr)), d(std::make_unique<Impl>(this))
{
    ui::common::ColorTable colors;
    colors.setStateColors(radioUnchecked, QColor("#667A83"));
    colors.setStateColors(radioChecked, QColor("#17C0FF"));
    colors.setStateColors(radioLocked, QColor("#94A2A8"));

    d->textAndIcon.setIcon(QStringLiteral(":images/dialogs/trans/radio"));
    d->textAndIcon.setText(text);
    d->textAndIcon.setTextColors(colors);
    d->textAndIcon.setOrientation(Qt::Horizontal);
    d->textAndIcon.setSpacing(ui::common::types::DPIX(6));
    d->textAndIcon.setTextFont(ui::fonts::regularPx(ui::common::types::DPIY(12)));
    d->textAndIcon.setState(currentState());

    setCursor(Qt::PointingHandCursor);
    setContentsMargins(0, 0, 0, 0);
    connect(&d->textAndIcon, &ui::common::TextAndIcon::repaintNeeded, this, qOverload<>(&QWidget::update));

    d->relater = relater;
    d->connectRelater();
}

RadioButton::~RadioButton() = default;

bool RadioButton::checked() const
{
    return d->checkState == radioChecked;
}

void RadioButton::setChecked(bool checked)
{
    if (!checked) {
        d->setCheckState(radioUnchecked);
        return;
    }
    d->setCheckState(radioChecked);
    d->announce();
}

bool RadioButton::locked() const
{
    return d->checkState == radioLocked;
}

void RadioButton::lock()
{
    d->setCheckState(radioLocked);
}

std::shared_ptr<RadioButtonRelater> RadioButton::relater() const
{
    return d->relater;
}

void RadioButton::setRelater(std::shared_ptr<RadioButtonRelater> const& relater)
{
    if (d->relater)
        disconnect(d->relater.get(), nullptr, d.get(), nullptr);
    d->relater = relater;
    d->connectRelater();
}

QString RadioButton::text() const
{
    return d->textAndIcon.text();
}

void RadioButton::setText(QString const& text)
{
    d->textAndIcon.setText(text);
    updateGeometry();
    update();
}

QSize RadioButton::sizeHint() const
{
    return d->textAndIcon.recomendedSize(-1);
}

QSize RadioButton::minimumSizeHint() const
{
    return sizeHint();
}

void RadioButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    d->textAndIcon.draw(&painter, contentsRect());
}

void RadioButton::onStateChanged(ui::common::State const& state)
{
    d->textAndIcon.transToState(state);
}

void RadioButton::clickEvent()
{
    if (d->checkState == radioLocked)
        return;
    d->setCheckState(radioChecked);
    d->announce();
}

void RadioButton::keyPressEvent(QKeyEvent* event)
{
    // The base button turns these keys into a click without the click hook; a radio button checked from the
    // keyboard must check as one clicked with the mouse does.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        clickEvent();
        break;
    default:
        break;
    }
    BaseButton::keyPressEvent(event);
}

} // namespace ui::controls
