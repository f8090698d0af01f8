#include "ui/controls/radio_button.h"

#include "ui/common/color_table.h"
#include "ui/common/text_renderers/text_and_icon.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/common/theme_access.h"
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

// The icon's own disabled picture is lighter than its enabled ones, which on a dark ground would make a disabled
// button the brightest of its group; the whole button is drawn faded instead.
constexpr double radioDisabledOpacity = 0.5;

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

    // The text reads on the window in every state: the theme's text, stronger under the pointer and while
    // pressed; the icon shows which button is checked. A locked button keeps its look under the pointer, as it
    // takes no clicks.
    void updateTheme()
    {
        std::shared_ptr<ui::common::theme::Theme> const theme = ui::common::currentTheme();
        ui::common::ColorTable colors;
        if (!theme) {
            colors.setStateColors(radioUnchecked, QColor("#667A83"));
            colors.setStateColorsFromTable(radioChecked, colors, radioUnchecked);
            colors.setStateColorsFromTable(radioLocked, colors, radioUnchecked);
        } else {
            ui::common::ColorTable const text = theme->text();
            for (int id : {radioUnchecked, radioChecked})
                colors.setStateColors(id, text.normal(0), text.pressed(0), text.pressed(0), text.disabled(0));
            colors.setStateColors(radioLocked, text.normal(0), text.normal(0), text.normal(0), text.disabled(0));
        }
        textAndIcon.setTextColors(colors);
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
    d->textAndIcon.setIcon(QStringLiteral(":images/dialogs/trans/radio"));
    d->textAndIcon.setText(text);
    d->updateTheme();
    if (ui::common::theme::ThemeManager* const manager = ui::common::themeManager())
        connect(manager, &ui::common::theme::ThemeManager::themeChanged, d.get(), [this] {
            d->updateTheme();
            update();
        });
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
    if (!isEnabled())
        painter.setOpacity(radioDisabledOpacity);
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

#include "moc_radio_button.cpp"
