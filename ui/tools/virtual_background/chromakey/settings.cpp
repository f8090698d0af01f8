/*
 * Builds the chroma-key panel and keeps the algorithm chooser and the two algorithm blocks in
 * step. Choosing goes through one path, whether it comes from the setter or from the user: the
 * entry is selected, then the visible block follows from the entry that is really current. Changes
 * in the child controls are passed on as queued signals without values, and receivers fetch the
 * state through the getters. The child widgets hold that state; the panel keeps no copy.
 */
#include "ui/tools/virtual_background/chromakey/settings.h"

#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/common/theme/theme.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/combo_box/combo_box.h"
#include "ui/controls/plain_text.h"
#include "ui/helpers/widget_impl_base.h"
#include "ui/tools/common/slidered_number_field.h"
#include "ui/tools/virtual_background/chromakey/hsl/algorithm_settings.h"
#include "ui/tools/virtual_background/chromakey/yuv_ellipsoid/algorithm_settings.h"

#include <QCoreApplication>
#include <QVBoxLayout>

namespace ui::tools::virtual_background::chromakey {

using ui::common::State;
using ui::common::VisualState;

class Settings::Impl : public ui::WidgetImplBase
{
public:
    explicit Impl(Settings* owner)
        : blur(new ui::tools::SlideredNumberField(owner)), algorithmLabel(new ui::controls::PlainText(owner)),
          chooser(new ui::controls::ComboBox(false, owner)), hslBlock(new hsl::AlgorithmSettings()),
          yuvBlock(new yuv_ellipsoid::AlgorithmSettings(owner))
    {
        blur->setRange(0, 5);
        // This block is created without a parent, so it is attached here; from then on the panel
        // owns it like the other children.
        hslBlock->setParent(owner);
        // An explicitly hidden child stays hidden when its parent is shown, so neither block
        // appears until select() makes one visible.
        hslBlock->hide();
        yuvBlock->hide();
    }

    void retranslateUI() override
    {
        blur->setTitle(QCoreApplication::translate("Chromakey", "Blur contour"));
        algorithmLabel->setText(QCoreApplication::translate("Chromakey", "Algorithm"));
        // Clearing the chooser drops its entries, so the index is saved and put back. This relies
        // on the entries being added in the same order each time: if HSL came first after a
        // language change, the same index would mean the other algorithm.
        int const current = chooser->currentIndex();
        chooser->clear();
        // The algorithm is stored as the entry's data, so lookups do not depend on the translated
        // text.
        chooser->addItem(QCoreApplication::translate("Chromakey", "YUV"), static_cast<int>(AlgorithmType::Yuv), true,
                         false, QFont());
        chooser->addItem(QCoreApplication::translate("Chromakey", "HSL"), static_cast<int>(AlgorithmType::Hsl), true,
                         false, QFont());
        chooser->setCurrentIndex(current);
    }

    void updateTheme() override
    {
        // Without a current theme the label keeps its font and colour.
        if (auto const theme = currentTheme()) {
            algorithmLabel->setFont(theme->textFont());
            algorithmLabel->setTextColor(theme->text().color(State(0, VisualState::hover)));
        }
    }

    AlgorithmType algorithm() const
    {
        QVariant const data = chooser->itemData(chooser->currentIndex());
        // Data is invalid when no entry is current, and the default algorithm stands in for it.
        return data.isValid() ? static_cast<AlgorithmType>(data.toInt()) : defaultAlgorithmType();
    }

    void select(AlgorithmType type)
    {
        int const index = chooser->findData(static_cast<int>(type));
        if (index >= 0)
            chooser->setCurrentIndex(index);
        // Reads the choice back instead of using the argument. If the type has no entry while HSL
        // is current, the HSL block stays visible and matches the chooser.
        AlgorithmType const shown = algorithm();
        hslBlock->setVisible(shown == AlgorithmType::Hsl);
        yuvBlock->setVisible(shown == AlgorithmType::Yuv);
    }

    void onAlgorithmItemPicked(int index)
    {
        // Uses the index delivered with the signal; one that has no entry data changes nothing.
        QVariant const data = chooser->itemData(index);
        if (data.isValid())
            select(static_cast<AlgorithmType>(data.toInt()));
    }

    ui::tools::SlideredNumberField* const blur;
    ui::controls::PlainText* const algorithmLabel;
    ui::controls::ComboBox* const chooser;
    hsl::AlgorithmSettings* const hslBlock;
    yuv_ellipsoid::AlgorithmSettings* const yuvBlock;
};

Settings::Settings(QWidget* parent) : QWidget(parent), d(std::make_unique<Impl>(this))
{
    d->chooser->setFixedHeight(30_dpy);
    auto* const layout = new QVBoxLayout(this);
    layout->setContentsMargins(16_dpx, 16_dpy, 16_dpx, 16_dpy);
    layout->setSpacing(0);
    layout->addWidget(d->blur);
    layout->addSpacing(16_dpy);
    layout->addWidget(d->algorithmLabel, 0, Qt::AlignLeft);
    layout->addSpacing(8_dpy);
    layout->addWidget(d->chooser);
    layout->addSpacing(16_dpy);
    // A layout gives hidden widgets no room, so the two blocks take turns in the same place.
    layout->addWidget(d->hslBlock);
    layout->addWidget(d->yuvBlock);

    // Queued, so receivers run from the event loop after the control has finished its own
    // handling. Several quick changes queue several signals, and each receiver reads the value
    // current at delivery, not the one at the time of the change.
    connect(d->blur, &ui::tools::SlideredNumberField::valueChanged, this, &Settings::blurContourChanged,
            Qt::QueuedConnection);
    connect(
        d->chooser, &ui::controls::ComboBox::activated, this,
        [this](int index) {
            // The block is switched before the signal goes out, so a receiver calling algorithm()
            // already gets the picked one.
            d->onAlgorithmItemPicked(index);
            emit algorithmPicked();
        },
        Qt::QueuedConnection);
    connect(d->hslBlock, &hsl::AlgorithmSettings::settingsChanged, this, &Settings::hslSettingsChanged,
            Qt::QueuedConnection);
    // Both YUV values share one signal; a receiver cannot tell which changed and reads the pair.
    connect(d->yuvBlock, &yuv_ellipsoid::AlgorithmSettings::softnessChanged, this, &Settings::yuvSettingsChanged,
            Qt::QueuedConnection);
    connect(d->yuvBlock, &yuv_ellipsoid::AlgorithmSettings::spillReductionChanged, this, &Settings::yuvSettingsChanged,
            Qt::QueuedConnection);
    // Fills the chooser, which is empty until this call; before it, select() would find no entry.
    d->retranslateUI();
    d->updateTheme();
}

Settings::~Settings() = default;

void Settings::setBlurContour(int blurContour)
{
    // A value arriving during a drag would pull the handle away from the user. It is not kept for
    // later, so the caller has to set it again if it still matters.
    if (!d->blur->isSliderDown())
        d->blur->setValue(blurContour);
}

int Settings::blurContour() const
{
    return d->blur->value();
}

void Settings::setAlgorithm(AlgorithmType algorithm)
{
    d->select(algorithm);
}

AlgorithmType Settings::algorithm() const
{
    return d->algorithm();
}

void Settings::setHSLSettings(hsl::Settings const& settings)
{
    d->hslBlock->setSettings(settings);
}

hsl::Settings Settings::hslSettings() const
{
    return d->hslBlock->settings();
}

void Settings::setYUVSettings(yuv::Settings const& settings)
{
    d->yuvBlock->setSoftness(settings.softness);
    d->yuvBlock->setSpillReduction(settings.spillReduction);
}

yuv::Settings Settings::yuvSettings() const
{
    yuv::Settings settings;
    settings.softness = d->yuvBlock->softness();
    settings.spillReduction = d->yuvBlock->spillReduction();
    return settings;
}

// The widgets handed out by this and the following accessors remain children of the panel: callers
// must not delete them or keep the pointers beyond its lifetime.
ui::tools::SlideredNumberField* Settings::blurContourSlider() const
{
    return d->blur;
}

ui::controls::ComboBox* Settings::algorithmChooser() const
{
    return d->chooser;
}

hsl::AlgorithmSettings* Settings::hslBlock() const
{
    return d->hslBlock;
}

yuv_ellipsoid::AlgorithmSettings* Settings::yuvBlock() const
{
    return d->yuvBlock;
}

} // namespace ui::tools::virtual_background::chromakey

#include "moc_settings.cpp"
