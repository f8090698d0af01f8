#include "ui/tools/common/slidered_number_field.h"

#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/number_edit.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/slider.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace ui::tools {

using ui::common::State;
using ui::common::VisualState;

class SlideredNumberField::Impl : public QObject
{
public:
    explicit Impl(SlideredNumberField* owner)
        : owner(owner), title(new ui::controls::PlainText(owner)),
          slider(new ui::controls::Slider(false, false, owner)), number(new ui::controls::NumberEdit())
    {
        number->setParent(owner);
    }

    void onSliderValueChanged()
    {
        int const fromSlider = slider->value();
        if (fromSlider == value)
            return;
        value = fromSlider;
        number->setValue(value);
        emit owner->valueChanged();
    }

    // The slider stays where the user holds it while a number is typed.
    void onNumberValueChanged()
    {
        int const typed = number->value();
        if (typed == value)
            return;
        value = typed;
        if (!slider->isSliderDown())
            slider->setValue(value);
        emit owner->valueChanged();
    }

    void updateTheme()
    {
        if (auto const theme = ui::common::currentTheme()) {
            title->setFont(theme->titleFont());
            title->setTextColor(theme->text().color(State(0, VisualState::hover)));
        }
    }

    SlideredNumberField* const owner;
    ui::controls::PlainText* const title;
    ui::controls::Slider* const slider;
    ui::controls::NumberEdit* const number;
    int value = 0;
};

SlideredNumberField::SlideredNumberField(QWidget* parent) : QWidget(parent), d(std::make_unique<Impl>(this))
{
    auto* const column = new QVBoxLayout();
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2_dpy);
    column->addWidget(d->title, 0, Qt::AlignLeft);
    column->addWidget(d->slider);
    auto* const row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16_dpx);
    row->addLayout(column, 1);
    d->number->setMinimumSize(68_dpx, 30_dpy);
    row->addWidget(d->number);

    connect(
        d->slider, &QSlider::valueChanged, d.get(), [this] { d->onSliderValueChanged(); }, Qt::QueuedConnection);
    connect(
        d->number, &ui::controls::NumberEdit::valueChanged, d.get(), [this] { d->onNumberValueChanged(); },
        Qt::QueuedConnection);
    if (auto* const manager = ui::common::themeManager())
        connect(
            manager, &ui::common::theme::ThemeManager::themeChanged, d.get(), [this] { d->updateTheme(); },
            Qt::QueuedConnection);
    d->updateTheme();
}

SlideredNumberField::~SlideredNumberField() = default;

void SlideredNumberField::setTitle(QString const& title)
{
    d->title->setText(title);
}

QString SlideredNumberField::title() const
{
    return d->title->text();
}

void SlideredNumberField::setRange(int minimum, int maximum)
{
    d->slider->setRange(minimum, maximum);
    d->number->setRange(minimum, maximum);
}

void SlideredNumberField::setValue(int value)
{
    if (value == d->value)
        return;
    d->value = value;
    d->number->setValue(value);
    // The slider's own change comes back queued and then finds the stored value already equal.
    d->slider->setValue(value);
}

int SlideredNumberField::value() const
{
    return d->value;
}

bool SlideredNumberField::isSliderDown() const
{
    return d->slider->isSliderDown();
}

} // namespace ui::tools

#include "moc_slidered_number_field.cpp"
