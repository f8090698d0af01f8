/*
 * Joins a slider and a number field into one value control. The field holds the value that callers
 * read, and the two sides follow each other through queued handlers that also report the change.
 * The exchange comes to rest because a slider set to the value it already has emits nothing.
 */
#include "ui/video/ballooned/number_edit_slider.h"

#include "ui/common/types/dpi.h"
#include "ui/controls/line_edit/line_edit.h"
#include "ui/controls/number_edit.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/slider.h"

#include <QColor>
#include <QFont>
#include <QHBoxLayout>
#include <QString>
#include <QVBoxLayout>

namespace ui::video::ballooned {

using common::types::DPIX;
using common::types::DPIY;

class NumberEditSlider::Impl : public QObject
{
public:
    explicit Impl(NumberEditSlider* owner) : owner(owner)
    {
        title = new controls::PlainText(owner);
        field = new controls::NumberEdit();
        field->setNumberMode(controls::NumberEditMode::Percent, true);
        slider = new controls::Slider(Qt::Horizontal, false, false, owner);
        // The slider starts with this range on its own; setRange() later gives both sides the same
        // one.
        slider->setRange(0, 100);

        auto* const column = new QVBoxLayout();
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(DPIY(3));
        column->addWidget(title, 0, Qt::AlignLeft | Qt::AlignVCenter);
        column->addWidget(slider);

        auto* const row = new QHBoxLayout(owner);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(DPIX(16));
        row->addLayout(column, 1);
        row->addWidget(field);
        field->setFixedSize(DPIX(78), DPIY(30));
        field->lineEdit()->setContentsMargins(0, 0, 0, 0);

        // Queued both ways, so that each side has finished its own handling before the other follows it.
        connect(field, &controls::NumberEdit::valueChanged, this, &Impl::onFieldChanged, Qt::QueuedConnection);
        // The handlers take no argument and read the current value when they run, so after several
        // quick moves each of them sees the last one.
        connect(slider, &QSlider::valueChanged, this, &Impl::onSliderChanged, Qt::QueuedConnection);
    }

    void onFieldChanged()
    {
        // A held handle is the user's: the field does not pull it away.
        if (!slider->isSliderDown())
            slider->setValue(field->value());
        // Typing 40 reports here and, once the slider has moved to 40, again from
        // onSliderChanged(), so listeners must bear repeated reports of one value.
        emit owner->valueChanged();
    }

    void onSliderChanged()
    {
        // The field is written before the report, because a listener that calls value() reads the
        // field.
        field->setValue(slider->value());
        emit owner->valueChanged();
    }

    NumberEditSlider* const owner;
    controls::PlainText* title = nullptr;
    controls::NumberEdit* field = nullptr;
    controls::Slider* slider = nullptr;
};

NumberEditSlider::NumberEditSlider() : QWidget(nullptr), d(new Impl(this)) {}

NumberEditSlider::~NumberEditSlider()
{
    // Goes before the base class deletes the child widgets; handler calls still queued for it are
    // dropped with it.
    delete d;
}

void NumberEditSlider::setTitle(QString const& title)
{
    d->title->setText(title);
}

void NumberEditSlider::setTitleFont(QFont const& font)
{
    d->title->setFont(font);
}

void NumberEditSlider::setTitleColor(QColor const& color)
{
    d->title->setTextColor(color);
}

void NumberEditSlider::setValue(int value)
{
    // The field has the value at once, so value() is right straight after this call even though
    // the slider's report is still queued.
    d->field->setValue(value);
    d->slider->setValue(value);
}

int NumberEditSlider::value() const
{
    return d->field->value();
}

void NumberEditSlider::setRange(int minValue, int maxValue)
{
    // A slider at 80 given the range 0 to 50 moves to 50 and signals it; the queued handler runs
    // after the field has its new range too and carries the 50 over.
    d->slider->setRange(minValue, maxValue);
    d->field->setRange(minValue, maxValue);
}

} // namespace ui::video::ballooned

#include "moc_number_edit_slider.cpp"
