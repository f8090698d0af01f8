/*
 * Presents the matting quality, blur power and foreground area as a list and two sliders. The
 * controls hold the values: setters write to them, getters read them, and a user's change goes out
 * as a signal. List entries carry ModelType numbers as data, and both quality methods work through
 * that data, so they do not depend on the translated text.
 */
#include "ui/tools/virtual_background/portrait_matting/settings.h"

#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/common/theme/theme.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/combo_box/combo_box.h"
#include "ui/controls/plain_text.h"
#include "ui/helpers/widget_impl_base.h"
#include "ui/tools/common/slidered_number_field.h"

#include <QCoreApplication>
#include <QVBoxLayout>

namespace ui::tools::virtual_background::portrait_matting {

using ui::common::State;
using ui::common::VisualState;

class Settings::Impl : public ui::WidgetImplBase
{
public:
    explicit Impl(Settings* owner)
        : label(new ui::controls::PlainText(owner)), chooser(new ui::controls::ComboBox(false, owner)),
          blur(new ui::tools::SlideredNumberField()), foreground(new ui::tools::SlideredNumberField())
    {
        // The sliders are made without a parent; they get one before anything can show them, since
        // a parentless widget opens as its own window.
        blur->setParent(owner);
        foreground->setParent(owner);
    }

    void retranslateUI() override
    {
        label->setText(QCoreApplication::translate("VirtualBackground", "Quality"));
        // Refilling the list loses the choice, so its position is kept and set again. This relies
        // on the entries being added in the same order each time: High is at 1 before and after.
        int const current = chooser->currentIndex();
        chooser->clear();
        chooser->addItem(QCoreApplication::translate("Mix", "Auto"), static_cast<int>(ModelType::Auto), true, false,
                         QFont());
        chooser->addItem(QCoreApplication::translate("VirtualBackground", "High"), static_cast<int>(ModelType::High),
                         true, false, QFont());
        chooser->addItem(QCoreApplication::translate("VirtualBackground", "Low"), static_cast<int>(ModelType::Low),
                         true, false, QFont());
        chooser->setCurrentIndex(current);
        blur->setTitle(QCoreApplication::translate("Chromakey", "Blur amount"));
        foreground->setTitle(QCoreApplication::translate("Chromakey", "Foreground area"));
    }

    void updateTheme() override
    {
        // Without a theme the label keeps the font and colour it has.
        if (auto const theme = currentTheme()) {
            label->setFont(theme->textFont());
            label->setTextColor(theme->text().color(State(0, VisualState::hover)));
        }
    }

    ui::controls::PlainText* const label;
    ui::controls::ComboBox* const chooser;
    ui::tools::SlideredNumberField* const blur;
    ui::tools::SlideredNumberField* const foreground;
};

Settings::Settings(QWidget* parent) : QWidget(parent), d(std::make_unique<Impl>(this))
{
    d->chooser->setFixedHeight(30_dpy);
    // The gap below the blur slider belongs to it, so that it goes when the slider is hidden.
    d->blur->setContentsMargins(0, 0, 0, 16_dpy);
    auto* const layout = new QVBoxLayout(this);
    layout->setContentsMargins(16_dpx, 16_dpy, 16_dpx, 16_dpy);
    layout->setSpacing(0);
    layout->addWidget(d->label, 0, Qt::AlignLeft);
    layout->addSpacing(4_dpy);
    layout->addWidget(d->chooser);
    // This gap stays when the blur slider is hidden, so the foreground slider then sits 16 below
    // the list, the same distance it otherwise keeps from the blur slider.
    layout->addSpacing(16_dpy);
    layout->addWidget(d->blur);
    layout->addWidget(d->foreground);

    // Sent directly from within the list's signal, while the slider changes below wait for the
    // event loop. It carries no value; a listener reads portraitMattingQuality().
    connect(d->chooser, &ui::controls::ComboBox::activated, this, [this] { emit qualityPicked(); });
    connect(d->blur, &ui::tools::SlideredNumberField::valueChanged, this, &Settings::blurPowerChanged,
            Qt::QueuedConnection);
    connect(d->foreground, &ui::tools::SlideredNumberField::valueChanged, this, &Settings::foregroundAreaChanged,
            Qt::QueuedConnection);
    d->retranslateUI();
    d->updateTheme();
}

Settings::~Settings() = default;

void Settings::setPortraitMattingQuality(ModelType quality)
{
    // The lookup goes by data, so High is found at 1. A quality that has no entry gives a negative
    // index and leaves the present choice standing.
    int const index = d->chooser->findData(static_cast<int>(quality));
    if (index >= 0)
        d->chooser->setCurrentIndex(index);
}

int Settings::portraitMattingQuality() const
{
    // The result is the ModelType value as a number, or 0 when the current entry has no data.
    QVariant const data = d->chooser->itemData(d->chooser->currentIndex());
    return data.isValid() ? data.toInt() : 0;
}

void Settings::setBlurPower(int blurPower)
{
    d->blur->setValue(blurPower);
}

int Settings::blurPower() const
{
    return d->blur->value();
}

void Settings::setBlurPowerRange(int minimum, int maximum)
{
    // The constructor sets no range, so the slider's own limits hold until the owner calls this.
    d->blur->setRange(minimum, maximum);
}

void Settings::setBlurPowerVisible(bool visible)
{
    // Hiding leaves the value alone: blurPower() still reads it.
    d->blur->setVisible(visible);
}

void Settings::setForegroundArea(int foregroundArea)
{
    d->foreground->setValue(foregroundArea);
}

int Settings::foregroundArea() const
{
    return d->foreground->value();
}

void Settings::setForegroundAreaRange(int minimum, int maximum)
{
    d->foreground->setRange(minimum, maximum);
}

ui::controls::ComboBox* Settings::qualityChooser() const
{
    return d->chooser;
}

ui::tools::SlideredNumberField* Settings::blurSlider() const
{
    return d->blur;
}

ui::tools::SlideredNumberField* Settings::foregroundSlider() const
{
    return d->foreground;
}

} // namespace ui::tools::virtual_background::portrait_matting

#include "moc_settings.cpp"
