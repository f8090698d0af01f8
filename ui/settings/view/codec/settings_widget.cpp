/*
 * Edits an encoder's video bitrate, audio bitrate type and audio bitrate, with a slider for the
 * VBR quality on request. In immediate mode an accepted change goes straight to the encoder, whose
 * signals refresh the fields. Otherwise edits stay in the controls until applyAllSettings checks
 * the video bitrate and writes everything together. With the slider present, choosing Variable
 * swaps the audio bitrate group for it. The combo boxes carry their values as item data, and
 * indexes are turned into values and back through it.
 */
#include "ui/settings/view/codec/settings_widget.h"

#include "core/facade/encoder.h"
#include "ui/common/color_table.h"
#include "ui/common/theme/theme.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/animated_slider.h"
#include "ui/controls/combo_box/combo_box.h"
#include "ui/controls/line_edit/line_edit.h"
#include "ui/controls/plain_text.h"
#include "ui/helpers/widget_impl_base.h"
#include "ui/settings/view/common/field_labels.h"

#include <QCoreApplication>
#include <QRegExpValidator>
#include <QVBoxLayout>

namespace ui::settings::view::codec {

namespace {

using core::facade::AudioBitrateType;

// One entry of the type box: the name shown and the value stored as its item data.
struct TypeItem
{
    char const* text;
    AudioBitrateType type;
};

// The names of the AAC modes are the codec's own and stay untranslated.
TypeItem const kTypes[] = {
    {"CBR", AudioBitrateType::Constant},
    {"ABR", AudioBitrateType::LongTermAverage},
    {"VBR Constrained", AudioBitrateType::VariableConstrained},
    {"VBR", AudioBitrateType::Variable},
};

// The sizes every block shares, converted once per run.
struct Lengths
{
    int controlWidth;
    int controlHeight;
    int labelGap;
};

Lengths const& lengths()
{
    // Made on the first call, not at program start, so the conversion to pixels waits until a
    // widget is laid out.
    static Lengths const sizes{int(268_dpx), int(28_dpy), int(5_dpy)};
    return sizes;
}

} // namespace

class SettingsWidget::Impl : public WidgetImplBase
{
public:
    // The encoder must not be null: its limits and current values are read during construction.
    // Without withSoundQuality both quality pointers stay null, so code that uses them has to test
    // first.
    Impl(SettingsWidget* owner, core::facade::Encoder* encoder, bool applyImmediately, bool withSoundQuality,
         int groupSpacing)
        : encoder(encoder), applyImmediately(applyImmediately), withSoundQuality(withSoundQuality),
          videoLabel(new ui::controls::PlainText(owner)), typeLabel(new ui::controls::PlainText(owner)),
          audioLabel(new ui::controls::PlainText(owner)),
          qualityLabel(withSoundQuality ? new ui::controls::PlainText(owner) : nullptr),
          video(new ui::controls::LineEdit(owner)), type(new ui::controls::ComboBox(false, owner)),
          audio(new ui::controls::ComboBox(true, owner)),
          quality(withSoundQuality ? new ui::controls::AnimatedSlider(Qt::Horizontal, owner) : nullptr)
    {
        videoLabel->setObjectName(QStringLiteral("videoBitrateLabel"));
        typeLabel->setObjectName(QStringLiteral("audioBitrateTypeLabel"));
        audioLabel->setObjectName(QStringLiteral("audioBitrateLabel"));
        video->setObjectName(QStringLiteral("videoBitrate"));
        type->setObjectName(QStringLiteral("audioBitrateType"));
        audio->setObjectName(QStringLiteral("audioBitrate"));

        unsigned int const maximum = encoder->maxVideoBitrate();
        // Lets in digits and the empty field, so no sign or decimal point can be typed. The range
        // is left to validateVideoBitrate, because a number has to pass through smaller ones while
        // it is being typed.
        video->setValidator(new QRegExpValidator(QRegExp(QStringLiteral("[0-9]*"), Qt::CaseSensitive), video));
        // For a maximum of 50000 the field takes five digits. 99999 still fits, so the length does
        // not replace the range check.
        video->setMaxLength(unsigned(QString::number(maximum).size()));
        video->setPlaceholderText(QString::number(encoder->videoBitrate()));
        // The qualified call reaches QWidget's own tool tip, whatever LineEdit declares under that
        // name.
        video->QWidget::setToolTip(QStringLiteral("Min: %1\nMax: %2").arg(encoder->minVideoBitrate()).arg(maximum));
        // Queued, so the handler runs after the edit is done. It reads the field itself, and so
        // after several quick edits it sees the latest text.
        connect(video, &ui::controls::LineEdit::textChanged, this, &Impl::videoBitrateEdited, Qt::QueuedConnection);

        for (TypeItem const& item : kTypes)
            type->addItem(QString::fromLatin1(item.text), int(item.type));
        // In immediate mode the choice is just written, and the groups switch when
        // audioBitrateChanged leads to updateAudioBitrate. In the other mode the encoder is not
        // told yet, so the box switches them directly.
        if (applyImmediately)
            connect(type, &ui::controls::ComboBox::activated, this, &Impl::applyAudioBitrateTypeFromComboBox,
                    Qt::QueuedConnection);
        else
            connect(type, &ui::controls::ComboBox::activated, this, &Impl::updateAudioBitrateVisibleByComboBox,
                    Qt::QueuedConnection);

        for (unsigned int const rate : core::facade::Encoder::audioBitratesAvailable())
            audio->addItem(QString::number(rate), rate);
        if (applyImmediately)
            connect(audio, &ui::controls::ComboBox::activated, this, &Impl::applyAudioBitrateFromComboBox);

        if (quality) {
            qualityLabel->setObjectName(QStringLiteral("soundQualityLabel"));
            quality->setObjectName(QStringLiteral("soundQuality"));
            quality->setRange(int(core::facade::Encoder::minSoundQuality()),
                              int(core::facade::Encoder::maxSoundQuality()));
            // actionTriggered comes from slider actions such as a drag or a key, not from
            // setValue, so updateAudioBitrate can move the slider without writing to the encoder.
            if (applyImmediately)
                connect(quality, &QAbstractSlider::actionTriggered, this, &Impl::soundQualityChanging);
        }

        retranslateUI();
        // Has to run before updateAudioBitrate, which shows and hides the gap widgets created
        // here.
        layOut(owner, groupSpacing);
        updateBitrate();
        updateAudioBitrate();
        updateTheme();
        // Without immediate mode the encoder's signals are not followed, so a change made
        // elsewhere does not overwrite edits that are still waiting to be applied.
        if (applyImmediately) {
            connect(encoder, &core::facade::Encoder::videoBitrateChanged, this, &Impl::updateBitrate);
            connect(encoder, &core::facade::Encoder::audioBitrateChanged, this, &Impl::updateAudioBitrate);
        }
    }

    void layOut(SettingsWidget* owner, int groupSpacing)
    {
        Lengths const& sizes = lengths();
        auto* const layout = new QVBoxLayout(owner);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        auto addGroup = [&](ui::controls::PlainText* label, QWidget* control, bool first) {
            if (!first)
                layout->addSpacing(groupSpacing);
            layout->addWidget(label);
            layout->addSpacing(sizes.labelGap);
            layout->addWidget(control);
        };
        video->setFixedSize(sizes.controlWidth, sizes.controlHeight);
        type->setFixedSize(sizes.controlWidth, sizes.controlHeight);
        audio->setFixedSize(sizes.controlWidth, sizes.controlHeight);
        addGroup(videoLabel, video, true);
        addGroup(typeLabel, type, false);
        // The audio group's gap belongs to it, so that hiding the group for VBR leaves no double gap.
        audioGap = new QWidget(owner);
        audioGap->setFixedHeight(groupSpacing);
        layout->addWidget(audioGap);
        layout->addWidget(audioLabel);
        layout->addSpacing(sizes.labelGap);
        layout->addWidget(audio);
        if (quality) {
            quality->setFixedWidth(sizes.controlWidth);
            // The quality group has its own gap widget for the same reason; showAudioControls
            // shows one of the two gaps at a time.
            qualityGap = new QWidget(owner);
            qualityGap->setFixedHeight(groupSpacing);
            layout->addWidget(qualityGap);
            layout->addWidget(qualityLabel);
            layout->addSpacing(sizes.labelGap);
            layout->addWidget(quality);
        }
    }

    void retranslateUI() override
    {
        videoLabel->setText(QCoreApplication::translate("SettingsDialog", "Video bitrate (Kbit/s)"));
        audioLabel->setText(QCoreApplication::translate("SettingsDialog", "Audio bitrate (Kbit/s)"));
        typeLabel->setText(QCoreApplication::translate("SettingsDialog", "Audio bitrate type"));
        if (qualityLabel)
            qualityLabel->setText(QCoreApplication::translate("SettingsDialog", "VBR sound quality"));
    }

    void updateTheme() override
    {
        // qualityLabel is passed even when it is null, so styleFieldLabels has to accept null
        // entries.
        if (auto const theme = currentTheme())
            ui::settings::view::common::styleFieldLabels(*theme, {videoLabel, typeLabel, audioLabel, qualityLabel});
    }

    // Text that is no number, and an empty field, read as 0.
    unsigned int typedBitrate() const
    {
        // A number too large for unsigned int fails the conversion as well and reads as 0.
        bool ok = false;
        unsigned int const value = video->text().toUInt(&ok);
        return ok ? value : 0;
    }

    bool isVideoBitrateValid(unsigned int value) const
    {
        // Both ends belong to the range: with limits of 200 and 50000, 200 passes and 199 does
        // not.
        return value >= encoder->minVideoBitrate() && value <= encoder->maxVideoBitrate();
    }

    // Sets the field's error look; true while the typed rate is out of bounds.
    bool validateVideoBitrate()
    {
        bool const wrong = !isVideoBitrateValid(typedBitrate());
        video->setError(wrong);
        return wrong;
    }

    // With a minimum of 200, typing 1500 digit by digit marks 1, 15 and 150 as wrong and writes
    // nothing; 1500 clears the mark and is stored in immediate mode. Until then the encoder keeps
    // its last rate.
    void videoBitrateEdited()
    {
        unsigned int const value = typedBitrate();
        if (validateVideoBitrate())
            return;
        if (applyImmediately)
            encoder->setVideoBitrate(value);
    }

    void updateBitrate()
    {
        video->setText(QString::number(encoder->videoBitrate()));
        // Sets the error look at once, where the check that follows textChanged has to wait in the
        // queue.
        validateVideoBitrate();
    }

    void updateAudioBitrate()
    {
        AudioBitrateType const stored = encoder->audioBitrateType();
        type->setCurrentIndex(type->findData(int(stored)));
        audio->setCurrentIndex(audio->findData(encoder->audioBitrate()));
        if (quality)
            quality->setValue(int(encoder->soundQualityForVBR()));
        // Goes by the encoder's type, not by the box, so the visible group matches what is stored.
        showAudioControls(stored);
    }

    void showAudioControls(AudioBitrateType chosen)
    {
        // Without the slider the bitrate group stays visible even for Variable, as there is
        // nothing to put in its place.
        bool const vbr = withSoundQuality && chosen == AudioBitrateType::Variable;
        audioGap->setVisible(!vbr);
        audioLabel->setVisible(!vbr);
        audio->setVisible(!vbr);
        if (quality) {
            qualityGap->setVisible(vbr);
            qualityLabel->setVisible(vbr);
            quality->setVisible(vbr);
        }
    }

    void updateAudioBitrateVisibleByComboBox(int index)
    {
        showAudioControls(AudioBitrateType(type->itemData(index).toInt()));
    }

    void applyAudioBitrateTypeFromComboBox(int index) { encoder->setAudioBitrateType(type->itemData(index).toInt()); }

    void applyAudioBitrateFromComboBox(int index)
    {
        unsigned int const rate = audio->itemData(index).toUInt();
        // An index without a usable rate in its data reads as 0 and is not written.
        if (rate != 0)
            encoder->setAudioBitrate(rate);
    }

    // Reads sliderPosition, because value is not yet updated when actionTriggered is emitted.
    void soundQualityChanging() { encoder->setSoundQualityForVBR(unsigned(quality->sliderPosition())); }

    bool applyAll()
    {
        // The check comes before the first write, so a wrong video bitrate leaves the encoder
        // untouched, and the field shows the error.
        if (validateVideoBitrate())
            return false;
        encoder->setVideoBitrate(typedBitrate());
        encoder->setAudioBitrateType(type->itemData(type->currentIndex()).toInt());
        // The rate is written even while its group is hidden for Variable.
        encoder->setAudioBitrate(audio->itemData(audio->currentIndex()).toUInt());
        if (quality)
            encoder->setSoundQualityForVBR(unsigned(quality->sliderPosition()));
        return true;
    }

    core::facade::Encoder* const encoder;
    bool const applyImmediately;
    bool const withSoundQuality;
    ui::controls::PlainText* const videoLabel;
    ui::controls::PlainText* const typeLabel;
    ui::controls::PlainText* const audioLabel;
    ui::controls::PlainText* const qualityLabel;
    ui::controls::LineEdit* const video;
    ui::controls::ComboBox* const type;
    ui::controls::ComboBox* const audio;
    ui::controls::AnimatedSlider* const quality;
    // The gaps are created in layOut, not in the initialiser list; qualityGap stays null when
    // there is no slider.
    QWidget* audioGap = nullptr;
    QWidget* qualityGap = nullptr;
};

SettingsWidget::SettingsWidget(core::facade::Encoder* encoder, bool applyImmediately, bool withSoundQuality,
                               int groupSpacing)
    : QWidget(nullptr), d(std::make_unique<Impl>(this, encoder, applyImmediately, withSoundQuality, groupSpacing))
{}

SettingsWidget::~SettingsWidget() = default;

bool SettingsWidget::applyAllSettings()
{
    // Works in either mode, since it reads the controls themselves. False means that nothing was
    // written.
    return d->applyAll();
}

} // namespace ui::settings::view::codec

#include "moc_settings_widget.cpp"
