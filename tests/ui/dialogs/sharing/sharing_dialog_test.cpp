// The file preview dialog: the list's ends wrap for the buttons and the arrow keys, one file shows no buttons, an
// untrusted start index or an empty list shows nothing, a file that cannot be shown reads "Invalid file" on black,
// and a movie's transport plays, pauses, seeks and offers repeat at its end.

#include "tests/support/test_main.h"
#include "tests/ui/dialogs/sharing/sharing_fixture.h"

VZ_USE_TEST_MAIN(interface_application);

namespace sharing_test {

// The index and the shown file are checked after each step, so the dialog must keep the two
// together. The damaged file sits last to show that a file that cannot be shown is still a stop in
// the list.
TEST_F(SharingDialogTest, PreviousAndNextWrapAroundTheList)
{
    QStringList const files{media->picture, media->movie, media->damaged};
    SharingDialog dialog(files, 0);
    runModal<SharingDialog>(dialog, [&](SharingDialog& shown) {
        EXPECT_TRUE(shown.previousButton()->isVisible());
        EXPECT_TRUE(shown.nextButton()->isVisible());
        struct Step
        {
            char const* what;
            std::function<void()> act;
            int index;
        };
        // The steps form one walk: each expects the index left by the one before it, starting at 0
        // and going 2, 0, 1, 0, 2, 0. Adding, removing or reordering a step changes what the later
        // ones must expect.
        std::vector<Step> const steps{
            {"previous from the first", [&] { shown.previousButton()->click(); }, 2},
            {"next from the last", [&] { shown.nextButton()->click(); }, 0},
            {"right arrow", [&] { QTest::keyClick(&shown, Qt::Key_Right); }, 1},
            {"left arrow", [&] { QTest::keyClick(&shown, Qt::Key_Left); }, 0},
            {"left arrow from the first", [&] { QTest::keyClick(&shown, Qt::Key_Left); }, 2},
            {"right arrow from the last", [&] { QTest::keyClick(&shown, Qt::Key_Right); }, 0},
        };
        // Nothing waits between the steps, so index and file must change within the click or key
        // press itself, even while the previous file is still loading.
        for (Step const& step : steps) {
            step.act();
            EXPECT_EQ(shown.currentIndex(), step.index) << step.what;
            EXPECT_EQ(shown.preview()->file(), files.at(step.index)) << step.what;
        }
        EXPECT_TRUE(settled(shown));
        shown.reject();
    });
}

// With one file a wrapping step would also end at 0, so the index shows only that the arrows lead
// nowhere else.
TEST_F(SharingDialogTest, OneFileShowsNoButtonsAndTheArrowsDoNothing)
{
    SharingDialog dialog({media->picture}, 0);
    runModal<SharingDialog>(dialog, [&](SharingDialog& shown) {
        EXPECT_TRUE(settled(shown));
        EXPECT_EQ(shown.preview()->state(), FilePreview::Ready);
        EXPECT_FALSE(shown.previousButton()->isVisible());
        EXPECT_FALSE(shown.nextButton()->isVisible());
        EXPECT_FALSE(shown.moviePanel()->isVisible()) << "a picture has no transport";
        QTest::keyClick(&shown, Qt::Key_Right);
        QTest::keyClick(&shown, Qt::Key_Left);
        EXPECT_EQ(shown.currentIndex(), 0);
        QImage const image = picture(shown);
        // The middle pixel lies inside the picture; only its green channel is compared.
        EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() / 2).green(),
                  file_preview_media::pictureColour().green());
        shown.reject();
    });
}

// The opener's list and index are not trusted: an empty list or an index outside the list shows nothing.
TEST_F(SharingDialogTest, AnEmptyListOrAnOutsideIndexShowsNothing)
{
    struct Case
    {
        char const* what;
        QStringList files;
        int index;
        // The buttons follow the length of the list, not the index: two files with index 7 show
        // them although no file is current.
        bool buttons;
    };
    // Index 1 with one file is the nearest value past the end, as only 0 is valid there; -1 is the
    // nearest one before the start.
    for (Case const& c : {Case{"empty list", {}, 0, false}, Case{"empty list, index -1", {}, -1, false},
                          Case{"one file, index past it", {media->picture}, 1, false},
                          Case{"one file, index -1", {media->picture}, -1, false},
                          Case{"two files, index past them", {media->picture, media->movie}, 7, true}}) {
        SharingDialog dialog(c.files, c.index);
        runModal<SharingDialog>(dialog, [&](SharingDialog& shown) {
            EXPECT_EQ(shown.currentIndex(), -1) << c.what;
            EXPECT_TRUE(shown.preview()->file().isEmpty()) << c.what;
            EXPECT_EQ(shown.nextButton()->isVisible(), c.buttons) << c.what;
            QImage const image = picture(shown);
            EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() / 2), QColor(Qt::black)) << c.what;
            // Stepping from nothing reaches the first file (next) or the last (previous).
            shown.showNext();
            // An empty list has no first file, so the index stays at -1.
            EXPECT_EQ(shown.currentIndex(), c.files.isEmpty() ? -1 : 0) << c.what;
            shown.reject();
        });
    }
}

TEST_F(SharingDialogTest, FilesThatCannotBeShownReadInvalidFileOnBlack)
{
    // Each entry fails for its own reason, yet all must end in the same state with the same look.
    QStringList const files{media->damaged, media->empty, media->folderAsPicture, media->textAsPicture, media->missing};
    SharingDialog dialog(files, 0);
    runModal<SharingDialog>(dialog, [&](SharingDialog& shown) {
        for (int i = 0; i < files.size(); ++i) {
            // Checked first, so that the file named in the messages below is the one on show.
            ASSERT_EQ(shown.currentIndex(), i);
            ASSERT_TRUE(settled(shown)) << files.at(i).toStdString();
            EXPECT_EQ(shown.preview()->state(), FilePreview::Failed) << files.at(i).toStdString();
            EXPECT_FALSE(shown.moviePanel()->isVisible());
            EXPECT_TRUE(showsWhiteTextOnBlack(picture(shown))) << files.at(i).toStdString();
            shown.showNext();
        }
        shown.reject();
    });
}

TEST_F(SharingDialogTest, AMoviesTransportPlaysPausesSeeksAndRepeatsAtItsEnd)
{
    SharingDialog dialog({media->oddlyNamedMovie, media->picture}, 0);
    runModal<SharingDialog>(dialog, [&](SharingDialog& shown) {
        ASSERT_TRUE(settled(shown));
        ASSERT_TRUE(shown.preview()->isMovie());
        SharingMoviePanel* const panel = shown.moviePanel();
        // The panel may appear a little after loading has ended, hence the wait.
        ASSERT_TRUE(settleUntil([&] { return panel->isVisible(); }));
        QPushButton* const playOrPause = panel->playOrPauseButton();
        QSlider* const bar = panel->progressSlider();
        // Checked means playing and unchecked means paused, here and in the checks below.
        EXPECT_TRUE(playOrPause->isChecked());
        EXPECT_TRUE(playOrPause->isEnabled());
        EXPECT_FALSE(panel->repeatButton()->isVisible());
        // Shows that the movie really runs, and leaves the bar far enough along for the later drag
        // to 50 to go backwards.
        ASSERT_TRUE(settleUntil([&] { return bar->value() > 100; }));

        playOrPause->click();
        EXPECT_TRUE(shown.preview()->isPaused());
        EXPECT_FALSE(playOrPause->isChecked());
        // Updates already under way may still move the bar after the pause, so it gets 250 ms to
        // come to rest before its value is taken. In the next 300 ms it may differ by no more than
        // 20.
        QTest::qWait(250);
        int const held = bar->value();
        QTest::qWait(300);
        EXPECT_NEAR(bar->value(), held, 20);

        // The bar dragged back and let go: the movie goes there.
        bar->setSliderDown(true);
        // The value is set while the slider counts as held; letting go then emits Qt's
        // sliderReleased, as a real drag would.
        bar->setValue(50);
        bar->setSliderDown(false);
        // The bar's 50 stands for position 0.05, so 1000 steps span the movie. The check accepts
        // positions between 0 and 0.1; the movie was past that before the drag, so only a seek can
        // satisfy it.
        ASSERT_TRUE(settleUntil([&] { return std::abs(shown.preview()->position() - 0.05f) < 0.05f; }));
        playOrPause->click();
        EXPECT_FALSE(shown.preview()->isPaused());
        EXPECT_TRUE(playOrPause->isChecked());

        // Played to its end: repeat in place of play/pause, the movie paused at its start.
        ASSERT_TRUE(settleUntil([&] { return panel->repeatButton()->isVisible(); }));
        EXPECT_FALSE(playOrPause->isVisible());
        EXPECT_FALSE(bar->isEnabled());
        EXPECT_TRUE(shown.preview()->isPaused());
        // The jump back to the start may come later than the change of buttons, so it is waited
        // for.
        ASSERT_TRUE(settleUntil([&] { return shown.preview()->position() < 0.05f; }));

        panel->repeatButton()->click();
        EXPECT_FALSE(panel->repeatButton()->isVisible());
        EXPECT_TRUE(playOrPause->isVisible());
        EXPECT_TRUE(playOrPause->isChecked());
        EXPECT_TRUE(bar->isEnabled());
        // The position was below 0.05 before the click, so passing 0.1 proves that the movie plays
        // again.
        ASSERT_TRUE(settleUntil([&] { return shown.preview()->position() > 0.1f; }));

        // On to the picture: the transport goes.
        shown.showNext();
        // Waits for the movie flag to drop as well as for loading to end, since the panel's
        // visibility is judged next.
        ASSERT_TRUE(settleUntil([&] { return !shown.preview()->isMovie() && !shown.preview()->isLoading(); }));
        EXPECT_FALSE(panel->isVisible());
        shown.reject();
    });
}

// The shown movie's file removed under it: the preview goes on with what it has, and the next file comes.
TEST_F(SharingDialogTest, AFileRemovedWhileShown)
{
    // A copy is removed, so the movie that the fixture made stays in place.
    QString const copy = media->folder.filePath(QStringLiteral("soon-gone.mp4"));
    ASSERT_TRUE(QFile::copy(media->movie, copy));
    SharingDialog dialog({copy, media->picture}, 0);
    runModal<SharingDialog>(dialog, [&](SharingDialog& shown) {
        ASSERT_TRUE(settled(shown));
        ASSERT_TRUE(QFile::remove(copy));
        // Gives the preview time to run on with its file gone.
        QTest::qWait(300);
        // The image is not looked at; the dialog only has to get through a repaint.
        picture(shown);
        shown.showNext();
        ASSERT_TRUE(settled(shown));
        EXPECT_EQ(shown.preview()->state(), FilePreview::Ready);
        shown.showPrevious();
        ASSERT_TRUE(settled(shown));
        // Going back has to open the file anew, and it no longer exists, so the preview fails
        // instead of showing the movie it had before.
        EXPECT_EQ(shown.preview()->state(), FilePreview::Failed);
        EXPECT_TRUE(showsWhiteTextOnBlack(picture(shown)));
        shown.reject();
    });
}

} // namespace sharing_test
