#include "ui/controls/volume_bar.h"

#include "ui/common/types/dpi.h"
#include "ui/controls/iconed_button.h"
#include "ui/controls/slider.h"
#include "ui/controls/slider_icons/slider_icons.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace ui::controls {

namespace {

using ui::common::types::DPIX;
using ui::common::types::DPIY;

constexpr int volumeSliderMaximum = 10000;

enum VolumeButtonState
{
    volumeMutedState = 0,
    volumeAudibleState = 1,
    volumeFullState = 2,
};

} // namespace

class VolumeBar::Impl : public QObject
{
public:
    explicit Impl(VolumeBar* owner)
        : owner(owner), muteButton(new IconedButton(QStringLiteral(":images/different/volume"))),
          slider(new Slider(true, true, owner))
    {
        slider->setRange(0, volumeSliderMaximum);
        slider->setTrackWidth(2);
    }

    void updateMuteTooltip()
    {
        muteButton->setToolTip(muted ? QCoreApplication::translate("GameOverlayDialog", "Unmute")
                                     : QCoreApplication::translate("GameOverlayDialog", "Mute"));
    }

    void updateVolumeTooltip()
    {
        int const percent = slider->value() / (volumeSliderMaximum / 100);
        slider->setToolTip(QCoreApplication::translate("Mix", "Volume %1%").arg(percent));
    }

    void updateButtonState()
    {
        if (muted)
            muteButton->activateState(volumeMutedState);
        else
            muteButton->activateState(slider->value() == volumeSliderMaximum ? volumeFullState : volumeAudibleState);
    }

    void onValueChanged(int value)
    {
        updateMuteTooltip();
        updateButtonState();
        updateVolumeTooltip();
        emit owner->volumeChanged(static_cast<float>(value) / volumeSliderMaximum);
    }

    VolumeBar* owner;
    IconedButton* muteButton;
    Slider* slider;
    bool borderVisible = false;
    int cornerRadiusX = DPIX(4);
    int cornerRadiusY = DPIY(4);
    int borderWidthX = DPIX(1);
    int borderWidthY = DPIY(1);
    int restoreValue = 50;
    bool muted = false;
};

VolumeBar::VolumeBar(QWidget* parent) : QWidget((registerSliderIcons(), parent)), d(std::make_unique<Impl>(this))
{
    connect(d->muteButton, &BaseButton::clicked, this, &VolumeBar::muteButtonClicked);
    connect(d->slider, &QAbstractSlider::valueChanged, d.get(), &Impl::onValueChanged);

    auto* const layout = new QHBoxLayout(this);
    layout->setContentsMargins(DPIX(2), DPIY(2), DPIX(10), DPIY(2));
    layout->setSpacing(0);
    layout->addWidget(d->muteButton);
    layout->addWidget(d->slider);

    d->updateMuteTooltip();
    d->updateButtonState();
}

VolumeBar::~VolumeBar() = default;

void VolumeBar::changeEvent(QEvent* event)
{
    // Null only while the initialiser list makes it.
    if (event->type() == QEvent::LanguageChange && d) {
        d->updateMuteTooltip();
        d->updateVolumeTooltip();
    }
    QWidget::changeEvent(event);
}

float VolumeBar::volume() const
{
    return static_cast<float>(d->slider->value()) / volumeSliderMaximum;
}

void VolumeBar::setVolume(float volume)
{
    // No slider value stands for "not a number"; converting it would be undefined.
    if (std::isnan(volume))
        return;
    // Truncated, but only after the float's own error is absorbed: 7 / 10000 read back as a float is a hair below
    // 0.0007, and a plain truncation would let every volume read and set again creep down by a step.
    double const bounded = std::clamp(static_cast<double>(volume), 0.0, 1.0);
    d->slider->setValue(static_cast<int>(bounded * volumeSliderMaximum + 1e-3));
}

void VolumeBar::setVisibleBorder(bool visible)
{
    if (d->borderVisible == visible)
        return;
    d->borderVisible = visible;
    update();
}

void VolumeBar::setMuteMode(bool isMuted)
{
    bool const wasMuted = d->muted;
    d->muted = isMuted;
    if (isMuted) {
        // Muting again while still silent would keep 0 as the value to restore and lose the user's volume.
        if (!wasMuted || d->slider->value() != 0)
            d->restoreValue = d->slider->value();
        d->slider->setValue(0);
    } else if (d->slider->value() == 0) {
        d->slider->setValue(d->restoreValue);
    }
    d->updateMuteTooltip();
    d->updateButtonState();
}

void VolumeBar::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    if (!d->borderVisible)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    QRectF const outer = contentsRect();
    QRectF const inner = outer.adjusted(d->borderWidthX, d->borderWidthY, -d->borderWidthX, -d->borderWidthY);
    QPainterPath ring;
    ring.setFillRule(Qt::OddEvenFill);
    ring.addRoundedRect(outer, d->cornerRadiusX, d->cornerRadiusY);
    ring.addRoundedRect(inner, d->cornerRadiusX, d->cornerRadiusY);
    painter.fillPath(ring, QColor("#D0E2EA"));
}

} // namespace ui::controls

#include "moc_volume_bar.cpp"
