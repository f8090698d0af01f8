#include "ui/controls/slider_with_buttons.h"

#include "ui/common/types/dpi.h"
#include "ui/controls/iconed_button.h"
#include "ui/controls/slider.h"
#include "ui/controls/slider_icons/slider_icons.h"

#include <QGuiApplication>
#include <QHBoxLayout>

namespace ui::controls {

class SliderWithButtons::Impl : public QObject
{
public:
    explicit Impl(SliderWithButtons* owner, QString const& reduceIcon, QString const& increaseIcon)
        : reduceButton(new IconedButton(reduceIcon)), slider(new Slider(true, false, owner)),
          increaseButton(new IconedButton(increaseIcon))
    {}

    // A wide step needs exactly the chosen modifiers: Ctrl+Shift is not Ctrl.
    int currentStep() const
    {
        if (wideStepModifier != Qt::NoModifier && QGuiApplication::keyboardModifiers() == wideStepModifier)
            return wideStep;
        return step;
    }

    // The sum is taken wide so that a step past the ends of int lands on the slider's bound instead of wrapping.
    void moveBy(qint64 delta)
    {
        qint64 const target = qBound<qint64>(slider->minimum(), slider->value() + delta, slider->maximum());
        slider->setValue(static_cast<int>(target));
    }
    void reduce() { moveBy(-static_cast<qint64>(currentStep())); }
    void increase() { moveBy(currentStep()); }

    IconedButton* reduceButton;
    Slider* slider;
    IconedButton* increaseButton;
    int step = 1;
    int wideStep = 10;
    Qt::KeyboardModifiers wideStepModifier = Qt::ControlModifier;
};

SliderWithButtons::SliderWithButtons(QWidget* parent)
    : SliderWithButtons(QStringLiteral(":images/different/reduce_slider_button"),
                        QStringLiteral(":images/different/increase_slider_button"), parent)
{}

SliderWithButtons::SliderWithButtons(QString const& reduceIcon, QString const& increaseIcon, QWidget* parent)
    : QWidget((registerSliderIcons(), parent)), d(std::make_unique<Impl>(this, reduceIcon, increaseIcon))
{
    d->reduceButton->setAutoRepeat(true);
    d->increaseButton->setAutoRepeat(true);
    d->slider->setTrackWidth(2);
    d->slider->setColorizeSubTrack(false);

    connect(d->slider, &QAbstractSlider::valueChanged, this, &SliderWithButtons::valueChanged);
    connect(d->reduceButton, &BaseButton::clicked, d.get(), [this] { d->reduce(); });
    connect(d->increaseButton, &BaseButton::clicked, d.get(), [this] { d->increase(); });

    auto* const layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(ui::common::types::DPIX(12));
    layout->addWidget(d->reduceButton, 0, Qt::AlignLeft | Qt::AlignVCenter);
    layout->addWidget(d->slider, 1, Qt::AlignVCenter);
    layout->addWidget(d->increaseButton, 0, Qt::AlignRight | Qt::AlignVCenter);
}

SliderWithButtons::~SliderWithButtons() = default;

void SliderWithButtons::setValueRange(int minimum, int maximum)
{
    d->slider->setRange(minimum, maximum);
}

void SliderWithButtons::setValue(int value)
{
    d->slider->setValue(value);
}

int SliderWithButtons::value() const
{
    return d->slider->value();
}

void SliderWithButtons::setStep(int step)
{
    d->step = step;
}

void SliderWithButtons::setWideStep(int step)
{
    d->wideStep = step;
}

void SliderWithButtons::setWideStepModifierKey(Qt::KeyboardModifiers modifiers)
{
    d->wideStepModifier = modifiers;
}

void SliderWithButtons::setButtonTooltips(QString const& reduce, QString const& increase)
{
    d->reduceButton->setToolTip(reduce);
    d->increaseButton->setToolTip(increase);
}

} // namespace ui::controls

#include "moc_slider_with_buttons.cpp"
