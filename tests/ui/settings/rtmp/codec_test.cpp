#include "tests/support/test_main.h"
#include "tests/ui/settings/rtmp/rtmp_fixture.h"
#include "ui/controls/animated_slider.h"
#include "ui/controls/plain_text.h"
#include "ui/settings/view/codec/settings_widget.h"

#include <QCoreApplication>
#include <QTranslator>

VZ_USE_TEST_MAIN(interface_application);

namespace rtmp_settings_test {

using core::media::encoder::AACBitrateType;
using ui::settings::view::codec::SettingsWidget;

class EncoderBlock : public RtmpWidgets
{
protected:
    SettingsWidget* block(core::facade::Encoder& encoder, bool applyImmediately, bool withSoundQuality)
    {
        return shown(std::make_unique<SettingsWidget>(&encoder, applyImmediately, withSoundQuality, 16),
                     QSize(300, 260));
    }

    LineEdit* video(QWidget* w) { return part<LineEdit>(w, "videoBitrate"); }
    ComboBox* type(QWidget* w) { return part<ComboBox>(w, "audioBitrateType"); }
    ComboBox* audio(QWidget* w) { return part<ComboBox>(w, "audioBitrate"); }
    ui::controls::AnimatedSlider* quality(QWidget* w) { return part<ui::controls::AnimatedSlider>(w, "soundQuality"); }
};

// Each typed rate is stored only inside the output's bounds; outside them (an empty field too) the field shows its
// error look and the last valid rate stays stored.
TEST_F(EncoderBlock, VideoBitrateIsStoredOnlyWithinTheBounds)
{
    struct Row
    {
        bool broadcast;
        char const* typed;
        unsigned int stored;
        bool error;
    } const rows[] = {
        {true, "99", 2500, true},      {true, "100", 100, false},  {true, "50000", 50000, false},
        {true, "50001", 50000, true},  {true, "", 50000, true},    {true, "0", 50000, true},
        {false, "99", 0, true},        {false, "100", 100, false}, {false, "70000", 70000, false},
        {false, "70001", 70000, true},
    };
    SettingsWidget* const broadcast = block(settings().broadcastEncoder(), true, true);
    SettingsWidget* const recording = block(settings().recordingEncoder(), true, false);
    unsigned int const recordingDefault = recordingEncoder().videoBitrate();
    for (Row const& row : rows) {
        SCOPED_TRACE(std::string(row.broadcast ? "broadcast " : "recording ") + row.typed);
        SettingsWidget* const w = row.broadcast ? broadcast : recording;
        core::settings::Encoder& stored = row.broadcast ? rtmpEncoder() : recordingEncoder();
        retype(video(w), QString::fromLatin1(row.typed));
        EXPECT_EQ(video(w)->isError(), row.error);
        EXPECT_EQ(stored.videoBitrate(), row.stored == 0 ? recordingDefault : row.stored);
    }
}

// The field takes digits only, as many as the largest rate has; the limits are its tooltip.
TEST_F(EncoderBlock, FieldTakesFiveDigitsOnly)
{
    SettingsWidget* const w = block(settings().broadcastEncoder(), true, true);
    retype(video(w), QStringLiteral("12a3-4567"));
    EXPECT_EQ(video(w)->text(), QStringLiteral("12345"));
    EXPECT_EQ(rtmpEncoder().videoBitrate(), 12345u);
    EXPECT_EQ(video(w)->toolTip(), QStringLiteral("Min: 100\nMax: 50000"));
}

// Choosing VBR shows the sound-quality slider in place of the audio bit rate, the other types the opposite; without
// the slider (the recordings page) VBR leaves the audio bit rate shown. Each choice is stored at once.
TEST_F(EncoderBlock, VbrSwapsTheAudioBitrateForTheSlider)
{
    SettingsWidget* const withSlider = block(settings().broadcastEncoder(), true, true);
    SettingsWidget* const without = block(settings().recordingEncoder(), true, false);
    EXPECT_EQ(quality(without), nullptr);
    struct Row
    {
        int index;
        AACBitrateType stored;
        bool vbr;
    } const rows[] = {
        {3, AACBitrateType::Variable, true},
        {0, AACBitrateType::Constant, false},
        {1, AACBitrateType::LongTermAverage, false},
        {3, AACBitrateType::Variable, true},
        {2, AACBitrateType::VariableConstrained, false},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.index);
        choose(type(withSlider), row.index);
        EXPECT_EQ(rtmpEncoder().audioBitrateType(), row.stored);
        EXPECT_EQ(audio(withSlider)->isVisible(), !row.vbr);
        EXPECT_EQ(part<QWidget>(withSlider, "audioBitrateLabel")->isVisible(), !row.vbr);
        EXPECT_EQ(quality(withSlider)->isVisible(), row.vbr);
        EXPECT_EQ(part<QWidget>(withSlider, "soundQualityLabel")->isVisible(), row.vbr);

        choose(type(without), row.index);
        EXPECT_EQ(recordingEncoder().audioBitrateType(), row.stored);
        EXPECT_TRUE(audio(without)->isVisible());
    }
}

// The audio bit rate list holds the five rates in order and stores the chosen one; a slider step stores the sound
// quality.
TEST_F(EncoderBlock, AudioBitrateAndSoundQualityAreStored)
{
    SettingsWidget* const w = block(settings().broadcastEncoder(), true, true);
    ASSERT_EQ(audio(w)->count(), 5);
    QStringList texts;
    for (int i = 0; i < audio(w)->count(); ++i)
        texts << audio(w)->itemText(i);
    EXPECT_EQ(texts, (QStringList{"96", "128", "160", "192", "320"}));
    EXPECT_EQ(audio(w)->currentText(), QStringLiteral("128"));
    choose(audio(w), 4);
    EXPECT_EQ(rtmpEncoder().audioBitrate(), 320u);

    choose(type(w), 3);
    ui::controls::AnimatedSlider* const slider = quality(w);
    EXPECT_EQ(slider->minimum(), 0);
    EXPECT_EQ(slider->maximum(), 127);
    EXPECT_EQ(slider->value(), 90);
    slider->setFocus();
    QTest::keyClick(slider, Qt::Key_Right);
    QApplication::processEvents();
    EXPECT_EQ(rtmpEncoder().audioSoundQualityForVBR(), 91u);
    QTest::keyClick(slider, Qt::Key_End);
    QApplication::processEvents();
    EXPECT_EQ(rtmpEncoder().audioSoundQualityForVBR(), 127u);
}

// In write-at-once mode a change made elsewhere shows at once; the placeholder keeps the rate of the block's start.
TEST_F(EncoderBlock, FollowsChangesMadeElsewhere)
{
    rtmpEncoder().setVideoBitrate(4000);
    SettingsWidget* const w = block(settings().broadcastEncoder(), true, true);
    EXPECT_EQ(video(w)->text(), QStringLiteral("4000"));
    rtmpEncoder().setVideoBitrate(6000);
    rtmpEncoder().setAudioBitrate(192);
    rtmpEncoder().setAudioBitrateType(AACBitrateType::Variable);
    rtmpEncoder().setAudioSoundQualityForVBR(40);
    EXPECT_EQ(video(w)->text(), QStringLiteral("6000"));
    EXPECT_EQ(video(w)->placeholderText(), QStringLiteral("4000"));
    EXPECT_EQ(currentData(audio(w)).toUInt(), 192u);
    EXPECT_EQ(type(w)->currentText(), QStringLiteral("VBR"));
    EXPECT_EQ(quality(w)->value(), 40);
    EXPECT_TRUE(quality(w)->isVisible());
}

// In write-on-apply mode nothing is stored until applyAllSettings(); an out-of-bounds rate makes it store nothing at
// all, the audio choices included; the block does not follow later changes.
TEST_F(EncoderBlock, WriteOnApplyStoresAllOrNothing)
{
    SettingsWidget* const w = block(settings().broadcastEncoder(), false, true);
    retype(video(w), QStringLiteral("3000"));
    choose(audio(w), 0);
    choose(type(w), 1);
    EXPECT_EQ(rtmpEncoder().videoBitrate(), 2500u);
    EXPECT_EQ(rtmpEncoder().audioBitrate(), 128u);
    EXPECT_EQ(rtmpEncoder().audioBitrateType(), AACBitrateType::Constant);

    retype(video(w), QString());
    EXPECT_TRUE(video(w)->isError());
    EXPECT_FALSE(w->applyAllSettings());
    EXPECT_EQ(rtmpEncoder().videoBitrate(), 2500u);
    EXPECT_EQ(rtmpEncoder().audioBitrate(), 128u);
    EXPECT_EQ(rtmpEncoder().audioBitrateType(), AACBitrateType::Constant);

    // Choosing VBR only changes what is shown.
    choose(type(w), 3);
    EXPECT_TRUE(quality(w)->isVisible());
    EXPECT_FALSE(audio(w)->isVisible());
    EXPECT_EQ(rtmpEncoder().audioBitrateType(), AACBitrateType::Constant);
    choose(type(w), 1);

    rtmpEncoder().setVideoBitrate(9000);
    EXPECT_EQ(video(w)->text(), QString());
    retype(video(w), QStringLiteral("3000"));
    EXPECT_TRUE(w->applyAllSettings());
    EXPECT_EQ(rtmpEncoder().videoBitrate(), 3000u);
    EXPECT_EQ(rtmpEncoder().audioBitrate(), 96u);
    EXPECT_EQ(rtmpEncoder().audioBitrateType(), AACBitrateType::LongTermAverage);
    EXPECT_EQ(rtmpEncoder().audioSoundQualityForVBR(), 90u);
}

// A language change re-translates the four labels; the type names stay as they are.
TEST_F(EncoderBlock, LanguageChangeRetranslatesTheLabels)
{
    class Upper : public QTranslator
    {
    public:
        bool isEmpty() const override { return false; }
        QString translate(char const* context, char const* text, char const*, int) const override
        {
            return QLatin1String(context) == QLatin1String("SettingsDialog") ? QString::fromUtf8(text).toUpper()
                                                                             : QString();
        }
    } upper;
    SettingsWidget* const w = block(settings().broadcastEncoder(), true, true);
    QCoreApplication::installTranslator(&upper);
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(part<ui::controls::PlainText>(w, "videoBitrateLabel")->text(), QStringLiteral("VIDEO BITRATE (KBIT/S)"));
    EXPECT_EQ(part<ui::controls::PlainText>(w, "soundQualityLabel")->text(), QStringLiteral("VBR SOUND QUALITY"));
    EXPECT_EQ(type(w)->itemText(2), QStringLiteral("VBR Constrained"));
    QCoreApplication::removeTranslator(&upper);
    QApplication::processEvents();
    EXPECT_EQ(part<ui::controls::PlainText>(w, "audioBitrateTypeLabel")->text(), QStringLiteral("Audio bitrate type"));
}

} // namespace rtmp_settings_test
