// The microphone balloon lists over three sources of a real mix: the rows in the mix's order and following it, mute
// heard in what another application records from the virtual microphone, the volume slider, removal through the
// mix, scrolling past five rows, and the selection list's system sound.

#include "tests/support/test_main.h"
#include "tests/ui/controls/ballooned/microphones_fixture.h"
#include "tests/ui/language_change.h"

#include "ui/containers/scrolling/scroll_area.h"

#include <QSignalSpy>

VZ_USE_TEST_MAIN(interface_application);

namespace balloon_microphones_test {

using ui::containers::scrolling::ScrollArea;

TEST_F(BalloonMicrophonesTest, RowsFollowTheMixInItsOrder)
{
    QStringList const ids = mixOfThree();
    showList();
    EXPECT_EQ(shownIds(), ids);
    EXPECT_EQ(rowOf(core::facade::Audio::systemSoundId())->nameLabel()->text(), QStringLiteral("System sound"));
    EXPECT_EQ(rowOf(ids[0])->nameLabel()->text(), ids[0]);

    // A fourth source is appended, whatever its name.
    QString const fourth = plugMicrophone("Balloon Bravo");
    ASSERT_TRUE(audio().addMicrophone(fourth));
    ASSERT_TRUE(waitUntil([&] { return list->rows().size() == 4; }));
    EXPECT_EQ(shownIds(), QStringList(ids) << fourth);

    // Removed elsewhere (the sources panel): its row goes.
    ASSERT_TRUE(audio().removeMicrophone(ids[1]));
    ASSERT_TRUE(waitUntil([&] { return list->rows().size() == 3; }));
    EXPECT_EQ(shownIds(), (QStringList{ids[0], ids[2], fourth}));
}

// The mute button silences the microphone in the virtual microphone; a mute made elsewhere shows the same way.
TEST_F(BalloonMicrophonesTest, MuteIsHeardInTheVirtualMicrophone)
{
    QStringList const ids = mixOfThree();
    QString const sounding = ids[2];
    std::string const tone = capture_test::scratchFolder() + "/tone.wav";
    capture_test::writeToneWav(tone, 1000.0, 300.0, 48000, 2);
    feeds[0]->play(tone);
    ASSERT_TRUE(audio().setMicrophoneVolume(sounding, 1.0f));
    showList();
    ASSERT_TRUE(waitUntil([&] { return audio().microphoneLevel(sounding) > 0.05f; }, 20000));
    Item* const row = rowOf(sounding);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->muteButton()->activatedStateId(), 1);
    EXPECT_DOUBLE_EQ(row->nameLabel()->textColor().alphaF(), 1.0);

    std::vector<float> const live = recordVirtualMicrophone();
    ASSERT_FALSE(live.empty());
    EXPECT_NEAR(capture_test::dominantFrequency(live, 2, 0, 48000), 1000.0, capture_test::toneTolerance(1000.0));
    ASSERT_GT(dbfs(capture_test::typicalRms(live, 2, 48000)), -30.0);

    test_support::pointerClick(row->muteButton());
    ASSERT_TRUE(waitUntil([&] { return audio().microphone(sounding)->muted; }));
    EXPECT_EQ(row->muteButton()->activatedStateId(), 0);
    EXPECT_NEAR(row->nameLabel()->textColor().alphaF(), 0.7, 0.01);
    std::vector<float> const muted = recordVirtualMicrophone();
    ASSERT_FALSE(muted.empty());
    EXPECT_LT(dbfs(capture_test::rms(muted)), -60.0);

    // Unmuted elsewhere: the row follows.
    ASSERT_TRUE(audio().setMicrophoneMuted(sounding, false));
    ASSERT_TRUE(waitUntil([&] { return row->muteButton()->activatedStateId() == 1; }));
    EXPECT_DOUBLE_EQ(row->nameLabel()->textColor().alphaF(), 1.0);
    // The other rows were never touched.
    EXPECT_FALSE(audio().microphone(ids[0])->muted);
    EXPECT_FALSE(audio().microphone(ids[1])->muted);
}

// The slider and the remove button show only under the pointer; the slider's right end is full volume, and a volume
// set elsewhere moves the slider unless the user holds it.
TEST_F(BalloonMicrophonesTest, TheSliderSetsTheVolumeAndFollowsIt)
{
    QStringList const ids = mixOfThree();
    ASSERT_TRUE(audio().setMicrophoneVolume(ids[0], 0.5f));
    showList();
    test_support::moveCursorAway();
    Item* const row = rowOf(ids[0]);
    ASSERT_TRUE(row);
    ui::controls::Slider* const slider = row->volumeSlider();
    EXPECT_FALSE(slider->isVisible());
    EXPECT_FALSE(row->removeButton()->isVisible());
    EXPECT_EQ(slider->value(), 49);

    test_support::moveCursorTo(row->nameLabel());
    ASSERT_TRUE(waitUntil([&] { return slider->isVisible(); }));
    EXPECT_TRUE(row->removeButton()->isVisible());
    EXPECT_FALSE(rowOf(ids[1])->volumeSlider()->isVisible());

    // A drag to the right end, as the slider reports one.
    slider->setSliderDown(true);
    slider->setSliderPosition(slider->maximum());
    ASSERT_TRUE(waitUntil([&] { return audio().microphone(ids[0])->volume == 1.0f; }));
    // Held, it stays where the user put it.
    ASSERT_TRUE(audio().setMicrophoneVolume(ids[0], 0.25f));
    QTest::qWait(50);
    EXPECT_EQ(slider->value(), slider->maximum());
    slider->setSliderDown(false);
    ASSERT_TRUE(waitUntil([&] { return slider->value() == 24; }));
    ASSERT_TRUE(audio().setMicrophoneVolume(ids[0], 0.0f));
    ASSERT_TRUE(waitUntil([&] { return slider->value() == 0; }));

    test_support::moveCursorAway();
    ASSERT_TRUE(waitUntil([&] { return !slider->isVisible(); }));
    EXPECT_FALSE(row->removeButton()->isVisible());
}

TEST_F(BalloonMicrophonesTest, RemoveAsksTheMixAndTheRowGoesWhenItAnswers)
{
    QStringList const ids = mixOfThree();
    showList();
    Item* const row = rowOf(ids[1]);
    ASSERT_TRUE(row);
    test_support::moveCursorTo(row->nameLabel());
    ASSERT_TRUE(waitUntil([&] { return row->removeButton()->isVisible(); }));
    test_support::pointerClick(row->removeButton());
    ASSERT_TRUE(waitUntil([&] { return !audio().isInMix(ids[1]); }));
    ASSERT_TRUE(waitUntil([&] {
        settleEvents();
        return list->rows().size() == 2;
    }));
    EXPECT_EQ(shownIds(), (QStringList{ids[0], ids[2]}));
    EXPECT_TRUE(audio().isInMix(ids[0]));
    EXPECT_TRUE(audio().isInMix(ids[2]));
}

TEST_F(BalloonMicrophonesTest, MoreThanFiveRowsScroll)
{
    mixOfThree();
    showList();
    auto* const area = list->findChild<ScrollArea*>();
    ASSERT_TRUE(area);
    for (char const* name : {"Balloon Charlie", "Balloon Delta"})
        ASSERT_TRUE(audio().addMicrophone(plugMicrophone(name)));
    ASSERT_TRUE(waitUntil([&] { return list->rows().size() == 5; }));
    settleEvents();
    EXPECT_EQ(area->height(), 5 * Item::itemHeight()) << "five rows fit";
    area->moveViewedPos(1000);
    EXPECT_EQ(area->viewedPos(), 0);

    ASSERT_TRUE(audio().addMicrophone(plugMicrophone("Balloon Echo")));
    ASSERT_TRUE(waitUntil([&] { return list->rows().size() == 6; }));
    ASSERT_TRUE(waitUntil([&] {
        settleEvents();
        return area->insideWidgetLength() >= 6 * Item::itemHeight();
    }));
    EXPECT_EQ(area->height(), 5 * Item::itemHeight()) << "the list grows no further";
    area->moveViewedPos(1000);
    EXPECT_EQ(area->viewedPos(), Item::itemHeight()) << "scrolled by the one row that does not fit";
}

// The selection list needs no mix: the system sound shows translated, and a click reports the name, not the text.
TEST_F(BalloonMicrophonesTest, SelectionListReportsTheNameOfTheClickedRow)
{
    struct Translator : test_support::TextsTranslator
    {
        using TextsTranslator::TextsTranslator;
        bool isEmpty() const override { return false; }
    };
    Translator german({{QStringLiteral("AudioDevices|System sound"), QStringLiteral("Systemklang")}});
    ASSERT_TRUE(QCoreApplication::installTranslator(&german));
    QString const device = QStringLiteral("USB \"Studio\" Mikrofon – links");
    SelectionList selection({core::facade::Audio::systemSoundId(), device});
    QCoreApplication::removeTranslator(&german);
    selection.setGeometry(QRect(QPoint(200, 150), QSize(220, 90)));
    selection.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&selection));
    ASSERT_EQ(selection.rows().size(), 2);
    auto labelOf = [](QWidget* row) { return row->findChild<ui::controls::PlainText*>()->text(); };
    EXPECT_EQ(labelOf(selection.rows()[0]), QStringLiteral("Systemklang"));
    EXPECT_EQ(labelOf(selection.rows()[1]), device);

    QSignalSpy selected(&selection, &SelectionList::microphoneSelected);
    test_support::pointerClick(selection.rows()[0]);
    test_support::pointerClick(selection.rows()[1]);
    ASSERT_TRUE(waitUntil([&] { return selected.count() == 2; }, 3000));
    EXPECT_EQ(selected[0][0].toString(), QStringLiteral("System sound"));
    EXPECT_EQ(selected[1][0].toString(), device);
}

} // namespace balloon_microphones_test
