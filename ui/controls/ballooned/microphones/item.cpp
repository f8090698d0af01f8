/*
 * Builds one microphone's row and keeps it in step with the audio facade in both directions. A
 * click or a slider move only sends a request through setMicrophoneMuted() or
 * setMicrophoneVolume(); the mute look and the slider's place are set from what the facade
 * reports, its change signals being filtered by the row's ID. Enter and leave events set the hover
 * flag that paintEvent() reads, and show or hide the slider and the remove button. Each refresh
 * asks microphone() afresh, so no copy of the mute or volume is kept here.
 */
#include "ui/controls/ballooned/microphones/item.h"

#include "core/facade/audio.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/iconed_button.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/slider.h"
#include "ui/fonts.h"
#include "ui/helpers/widget_impl_base.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>

#include <optional>

namespace ui::controls::ballooned::microphones {

// The context object of the row's connections, which therefore end with it. As a member of Item it
// is destroyed before QWidget deletes the child widgets, so the raw child pointers are still good
// while its handlers can run.
class Item::Impl : public ui::WidgetImplBase
{
public:
    // The row's d is still null while this runs, so nothing called from here may go through the
    // row's accessors or event handlers.
    Impl(Item* row, core::facade::Audio* audio, QString const& id)
        : row(row), audio(audio), id(id),
          muteButton(new IconedButton(QStringLiteral(":images/ballooned/microphone"), row)),
          nameLabel(new PlainText(row)), volumeSlider(new Slider(Qt::Horizontal, false, false, row)),
          removeButton(new IconedButton(QStringLiteral(":images/ballooned/delete"), row))
    {
        muteButton->setObjectName(QStringLiteral("muteButton"));
        muteButton->setCursor(Qt::PointingHandCursor);
        nameLabel->setElidedText(true);
        nameLabel->setFont(ui::fonts::regularPx(11_dpy));
        volumeSlider->setObjectName(QStringLiteral("volumeSlider"));
        volumeSlider->setFixedWidth(50_dpx);
        removeButton->setObjectName(QStringLiteral("removeButton"));

        connect(muteButton, &BaseButton::clicked, this, [this] { onMuteButtonClicked(); });
        // Queued: the value the slider reports is the one it shows once its own handling of the move is over.
        connect(
            volumeSlider, &QAbstractSlider::sliderMoved, this, [this] { onVolumeSliderValueChanged(); },
            Qt::QueuedConnection);
        // Volume changes reported while the slider was held were skipped, so the release fetches
        // the current one.
        connect(
            volumeSlider, &QAbstractSlider::sliderReleased, this, [this] { updateSliderVolume(); },
            Qt::QueuedConnection);
        connect(removeButton, &BaseButton::clicked, row, &Item::removalRequested);

        auto* const layout = new QHBoxLayout(row);
        layout->setContentsMargins(14_dpx, 0, 12_dpx, 0);
        layout->setSpacing(6_dpx);
        layout->addWidget(muteButton);
        layout->addWidget(nameLabel, 0, Qt::AlignVCenter);
        layout->addStretch();
        layout->addWidget(volumeSlider, 0, Qt::AlignVCenter);
        layout->addWidget(removeButton, 0, Qt::AlignVCenter);

        retranslateUI();
        row->setFixedHeight(itemHeight());

        if (audio) {
            connect(audio, &core::facade::Audio::microphoneMutedChanged, this, [this](QString const& changed) {
                if (changed == this->id)
                    updateMicrophoneActive();
            });
            connect(audio, &core::facade::Audio::microphoneVolumeChanged, this, [this](QString const& changed) {
                if (changed == this->id)
                    updateSliderVolume();
            });
        }
        updateMicrophoneActive();
        row->update();
        showHoverControls(false);
        updateSliderVolume();
    }

    // Empty without a facade, and also when the facade returns nothing for the ID; callers have to
    // handle both alike.
    std::optional<core::facade::MicrophoneInfo> microphone() const
    {
        return audio ? audio->microphone(id) : std::nullopt;
    }

    // Also gives the label its first text, from the constructor. A microphone without info shows
    // its ID.
    void retranslateUI() override
    {
        std::optional<core::facade::MicrophoneInfo> const info = microphone();
        if (info && info->systemSound)
            nameLabel->setText(QCoreApplication::translate("AudioDevices", "System sound"));
        else
            nameLabel->setText(info ? info->name : id);
    }

    // State 0 of the button is muted and 1 is live. A microphone without info counts as live, so
    // it gets state 1 and an opaque name.
    void updateMicrophoneActive()
    {
        std::optional<core::facade::MicrophoneInfo> const info = microphone();
        bool const muted = info && info->muted;
        muteButton->activateState(muted ? 0 : 1);
        QColor colour(Qt::white);
        colour.setAlphaF(muted ? 0.7 : 1.0);
        nameLabel->setTextColor(colour);
    }

    // Leaves the button as it is: its state changes when microphoneMutedChanged comes back for
    // this ID.
    void onMuteButtonClicked()
    {
        if (std::optional<core::facade::MicrophoneInfo> const info = microphone())
            audio->setMicrophoneMuted(id, !info->muted);
    }

    void onVolumeSliderValueChanged()
    {
        int const span = volumeSlider->maximum() - volumeSlider->minimum();
        if (!audio || span <= 0)
            return;
        // Maps the slider's range to 0..1, whatever its minimum: with a range of -50 to 50, value
        // 0 gives 50 / 100 = 0.5. The check above keeps an empty range from dividing by zero.
        audio->setMicrophoneVolume(id, float(volumeSlider->value() - volumeSlider->minimum()) / float(span));
    }

    // A slider the user holds keeps the place the user gives it.
    void updateSliderVolume()
    {
        if (volumeSlider->isSliderDown())
            return;
        std::optional<core::facade::MicrophoneInfo> const info = microphone();
        if (!info)
            return;
        int const span = volumeSlider->maximum() - volumeSlider->minimum();
        // Without the blocker, a value that came from the facade would be announced by the slider
        // like a new one.
        QSignalBlocker const quiet(volumeSlider);
        // The cast drops the fraction: with a range of 0 to 100, a volume of 0.505 puts the slider
        // at 50.
        volumeSlider->setValue(int(float(span) * info->volume) + volumeSlider->minimum());
    }

    // Hidden widgets take no room in the layout, so the name can use their width until the pointer
    // enters.
    void showHoverControls(bool shown)
    {
        volumeSlider->setVisible(shown);
        removeButton->setVisible(shown);
    }

    Item* const row;
    // Becomes null when the facade is destroyed, so a row that outlives it stops sending requests
    // instead of calling a dead object.
    QPointer<core::facade::Audio> const audio;
    QString const id;
    IconedButton* const muteButton;
    PlainText* const nameLabel;
    Slider* const volumeSlider;
    IconedButton* const removeButton;
    bool hovered = false;
};

Item::Item(core::facade::Audio* audio, QString const& microphoneId)
    : QWidget(nullptr), d(std::make_unique<Impl>(this, audio, microphoneId))
{}

Item::~Item() = default;

// Static, because the list derives its height limit from it before any row exists; the constructor
// fixes each row to the same height.
int Item::itemHeight()
{
    return 30_dpy;
}

QString Item::microphoneId() const
{
    return d->id;
}

IconedButton* Item::muteButton() const
{
    return d->muteButton;
}

PlainText* Item::nameLabel() const
{
    return d->nameLabel;
}

Slider* Item::volumeSlider() const
{
    return d->volumeSlider;
}

IconedButton* Item::removeButton() const
{
    return d->removeButton;
}

void Item::paintEvent(QPaintEvent* event)
{
    if (d->hovered) {
        QPainter painter(this);
        painter.fillRect(event->rect(), QColor(QStringLiteral("#546066")));
    }
}

void Item::enterEvent(QEvent* event)
{
    d->hovered = true;
    d->showHoverControls(true);
    update();
    QWidget::enterEvent(event);
}

void Item::leaveEvent(QEvent* event)
{
    d->hovered = false;
    d->showHoverControls(false);
    update();
    QWidget::leaveEvent(event);
}

} // namespace ui::controls::ballooned::microphones

#include "moc_item.cpp"
