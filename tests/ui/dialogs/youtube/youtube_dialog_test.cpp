/*
 * Drives the web video dialog through real key and pointer events and checks which of its four
 * pages is shown, when it can be accepted, and what it hands back. Each scenario points the local
 * resolver at an answer first, then runs the dialog modally with a step that types an address,
 * waits for the lookup and closes the dialog. Results are read both inside the step and from the
 * dialog object after the modal run. Lookups run on the global thread pool, so the scenarios about
 * abandoned lookups wait for that pool before they judge the page.
 */
#include "tests/support/test_main.h"
#include "tests/ui/dialogs/youtube/youtube_fixture.h"

VZ_USE_TEST_MAIN(interface_application);

namespace youtube_test {

using ui::dialogs::youtube::Quality;

using YoutubeDialog = YoutubeTest;

TEST_F(YoutubeDialog, AFreshDialogShowsTheStartPageAndNeitherOkNorReturnAccepts)
{
    Dialog dialog;
    // The step runs while the dialog is open. The 0 checked afterwards comes from Escape; an
    // accepted run gives 1, as the later tests show.
    int const result = runModal<Dialog>(dialog, [&](Dialog& shown) {
        settle();
        EXPECT_EQ(page(shown), Start);
        EXPECT_FALSE(okEnabled(shown));
        shown.accept();
        press(&shown, Qt::Key_Return);
        settle();
        EXPECT_TRUE(shown.isVisible()) << "nothing to accept yet";
        press(&shown, Qt::Key_Escape);
    });
    EXPECT_EQ(result, 0);
}

TEST_F(YoutubeDialog, TypingShowsTheErrorPageUntilTheFormIsRightThenLooksUpTheFinalText)
{
    // The answer is set before any key is typed, since the lookup starts by itself as soon as the
    // text has the right form.
    answer(goodAnswer());
    Dialog dialog;
    runModal<Dialog>(dialog, [&](Dialog& shown) {
        // Ten characters of the id: not yet an address of the service.
        type(shown, QStringLiteral("https://youtu.be/abcdefghij"));
        EXPECT_EQ(page(shown), Error);
        EXPECT_TRUE(servers->askedPages().empty()) << "no lookup for text of the wrong form";
        // The eleventh makes it one, and a few more keep it one while the first lookup runs.
        int pageAtLastKey = -1;
        type(shown, QStringLiteral("k"), &pageAtLastKey);
        // The page before this key was Error, which lookedUp() also takes as an end. Seeing
        // Loading here proves that the old error page has gone and cannot be mistaken for a
        // result.
        EXPECT_EQ(pageAtLastKey, Loading);
        type(shown, QStringLiteral("?t=5"));
        ASSERT_TRUE(lookedUp(shown));
        ASSERT_TRUE(
            waitUntil([&] { return !shown.findChild<ui::dialogs::youtube::InfoWidget*>()->info().url.isEmpty(); }));
        EXPECT_EQ(page(shown), InfoPage);
        EXPECT_TRUE(okEnabled(shown));
        EXPECT_EQ(shown.info().url, QStringLiteral("https://youtu.be/abcdefghijk?t=5"));
        std::vector<std::string> const asked = servers->askedPages();
        // Stops here on an empty list, because back() below needs at least one element.
        ASSERT_FALSE(asked.empty());
        // Five keys follow the tenth character of the id, and each leaves a text of the right
        // form. One lookup per key would give five requests; here the first runs for the text
        // ending in "k" and at most one more follows.
        EXPECT_LE(asked.size(), 2u) << "one lookup at a time, the last for the text in the field";
        EXPECT_EQ(asked.back(), "https://youtu.be/abcdefghijk?t=5");
        shown.reject();
    });
}

TEST_F(YoutubeDialog, TheInfoPageShowsWhatWasFoundAndReturnAcceptsThere)
{
    answer(goodAnswer());
    Dialog dialog;
    int const result = runModal<Dialog>(dialog, [&](Dialog& shown) {
        type(shown, kVideo);
        ASSERT_TRUE(lookedUp(shown));
        settle();
        ASSERT_EQ(page(shown), InfoPage);
        EXPECT_TRUE(okEnabled(shown));
        auto const labels =
            shown.findChild<ui::dialogs::youtube::InfoWidget*>()->findChildren<ui::controls::PlainText*>();
        QStringList texts;
        for (auto* const label : labels)
            texts << label->text();
        EXPECT_TRUE(texts.contains(QStringLiteral("A test video"))) << texts.join('|').toStdString();
        // The description's HTML as the plain text a reader sees.
        EXPECT_TRUE(texts.contains(QStringLiteral("First line & more"))) << texts.join('|').toStdString();
        // The answer names no quality and its stream list is empty, so High is what the dialog
        // starts with, not something the resolver chose.
        EXPECT_EQ(thumbnail(shown)->badgeText(), QStringLiteral("HD"));
        press(&shown, Qt::Key_Return);
    });
    EXPECT_EQ(result, 1);
    // Read after the modal run has ended: the opener takes the result from the closed dialog, so
    // closing must not clear it.
    EXPECT_EQ(dialog.info().url, kVideo);
    EXPECT_EQ(dialog.info().title, QStringLiteral("A test video"));
    EXPECT_EQ(dialog.info().duration, 3725);
    EXPECT_EQ(dialog.info().quality, Quality::High);
}

TEST_F(YoutubeDialog, ReturnInTheFieldAcceptsOnlyOnTheInfoPage)
{
    answer(goodAnswer());
    Dialog dialog;
    int const result = runModal<Dialog>(dialog, [&](Dialog& shown) {
        type(shown, kNotVideo);
        // The key goes to the focused widget, which is the field here, and not to the dialog as
        // press() does in the other tests.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        settle();
        EXPECT_TRUE(shown.isVisible()) << "Return on the error page";
        // Return took the focus from the field, and clear() asserts that the field has it.
        clickField(shown);
        clear(shown);
        type(shown, kVideo);
        // No wait for the lookup comes between the typing and this key, so Return arrives while
        // the result is still pending.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        settle();
        EXPECT_TRUE(shown.isVisible()) << "Return on the loading page";
        clickField(shown);
        ASSERT_TRUE(lookedUp(shown));
        ASSERT_EQ(page(shown), InfoPage);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    EXPECT_EQ(result, 1);
}

TEST_F(YoutubeDialog, TheBadgeMenuChangesTheQualityTheOpenerReads)
{
    answer(goodAnswer());
    Dialog dialog;
    int const result = runModal<Dialog>(dialog, [&](Dialog& shown) {
        type(shown, kVideo);
        ASSERT_TRUE(lookedUp(shown));
        settle();
        ASSERT_EQ(page(shown), InfoPage);
        // The badge's rectangle is known only once the thumbnail has been painted; both the
        // pointer moves below and onBadgeMenu() need it.
        shown.repaint();
        // The pointer over the badge shows that it can be clicked; elsewhere on the picture it is the default.
        auto* const picture = thumbnail(shown);
        QWindow* const window = picture->window()->windowHandle();
        QTest::mouseMove(window, picture->mapTo(picture->window(), picture->badgeRect().center()));
        EXPECT_EQ(picture->cursor().shape(), Qt::PointingHandCursor);
        QTest::mouseMove(window, picture->mapTo(picture->window(), QPoint(10, 10)));
        // With the attribute cleared the widget has no cursor of its own and shows its parent's,
        // which a comparison of shapes alone would not prove.
        EXPECT_FALSE(picture->testAttribute(Qt::WA_SetCursor));
        QStringList entries;
        QString checked;
        onBadgeMenu(shown, [&](QMenu& menu) {
            for (QAction* const action : menu.actions()) {
                entries << action->text();
                if (action->isChecked())
                    checked = action->text();
            }
            chooseEntry(menu, QStringLiteral("Standard Definition"));
        });
        // Compares the order too, from the lowest quality to the highest.
        EXPECT_EQ(entries, (QStringList{"Low Definition", "Standard Definition", "High Definition"}));
        EXPECT_EQ(checked, QStringLiteral("High Definition"));
        EXPECT_EQ(thumbnail(shown)->badgeText(), QStringLiteral("SD"));
        EXPECT_EQ(shown.info().quality, Quality::Medium);
        // The next opening marks the new choice.
        onBadgeMenu(shown, [&](QMenu& menu) {
            // This step picks nothing, so onBadgeMenu() closes the menu itself. If no entry were
            // checked, the variable would still hold "High Definition" from the first opening and
            // the check below would fail.
            for (QAction* const action : menu.actions())
                if (action->isChecked())
                    checked = action->text();
        });
        EXPECT_EQ(checked, QStringLiteral("Standard Definition"));
        // A press beside the badge opens nothing.
        QTest::mouseClick(picture->window()->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          picture->mapTo(picture->window(), QPoint(5, 5)));
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        shown.accept();
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(dialog.info().quality, Quality::Medium);
}

TEST_F(YoutubeDialog, AFailedLookupEndsOnTheErrorPageWithOkDisabled)
{
    struct Case
    {
        // Added to each expectation's message, since the cases share one loop.
        char const* what;
        std::function<void()> prepare;
    };
    Case const cases[] = {
        {"a broken answer", [&] { servers->answerText("[1, 2"); }},
        // Title and duration arrived, the picture did not decode.
        {"an undecodable thumbnail",
         [&] {
             QJsonObject fields = goodAnswer();
             // The explicit length makes it 13 bytes: four escapes, the eight characters of "
             // garbage" and the literal's closing zero.
             fields["thumbnailUrl"] = serve("/thumbs/broken.jpg", QByteArray("\xff\xd8\xff\xe0 garbage", 13));
             answer(fields);
         }},
        {"a thumbnail claiming a huge picture",
         [&] {
             QJsonObject fields = goodAnswer();
             // Only the header is large. Decoded at four bytes a pixel, 30000 x 30000 would take
             // 3.6 GB, so the lookup must end in an error without such a picture.
             fields["thumbnailUrl"] = serve("/thumbs/huge.png", pngClaiming(30000, 30000));
             answer(fields);
         }},
    };
    for (Case const& c : cases) {
        c.prepare();
        // A new dialog for each case starts on the start page, so no page or text carries over
        // from the case before.
        Dialog dialog;
        int const result = runModal<Dialog>(dialog, [&](Dialog& shown) {
            int pageAtLastKey = -1;
            type(shown, kVideo, &pageAtLastKey);
            // Typing the address passes through wrong forms that show the error page. Loading at
            // the last key ties the Error found below to the lookup's own failure.
            EXPECT_EQ(pageAtLastKey, Loading) << c.what;
            ASSERT_TRUE(lookedUp(shown)) << c.what;
            settle();
            EXPECT_EQ(page(shown), Error) << c.what;
            EXPECT_FALSE(okEnabled(shown)) << c.what;
            shown.accept();
            press(&shown, Qt::Key_Return);
            settle();
            EXPECT_TRUE(shown.isVisible()) << c.what;
            press(&shown, Qt::Key_Escape);
        });
        EXPECT_EQ(result, 0) << c.what;
    }
}

TEST_F(YoutubeDialog, EmptyingTheFieldDuringALookupDropsItsResult)
{
    answer(goodAnswer());
    Dialog dialog;
    runModal<Dialog>(dialog, [&](Dialog& shown) {
        int pageAtLastKey = -1;
        type(shown, kVideo, &pageAtLastKey);
        EXPECT_EQ(pageAtLastKey, Loading);
        clear(shown);
        EXPECT_EQ(page(shown), Start);
        // The lookup ends meanwhile and finds nobody waiting for it.
        ASSERT_TRUE(waitUntil([&] { return servers->askedPages().size() == 1; }));
        // Waits for the worker to finish without running this thread's events; whatever it posted
        // is delivered by the rounds of settle() that follow.
        ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(10000));
        for (int i = 0; i < 5; ++i)
            settle();
        EXPECT_EQ(page(shown), Start);
        EXPECT_FALSE(okEnabled(shown));
        // An address of the wrong form typed afterwards is not looked up either.
        type(shown, kNotVideo);
        settle();
        EXPECT_EQ(page(shown), Error);
        // Still the one request from before the field was emptied.
        EXPECT_EQ(servers->askedPages().size(), 1u);
        shown.reject();
    });
}

TEST_F(YoutubeDialog, ClosingDuringASlowLookupClosesAtOnce)
{
    servers->useResolverPath("/sleep");
    QElapsedTimer clock;
    qint64 closedAfter = -1;
    {
        // The inner scope destroys the dialog before the pool is waited for, so the lookup ends
        // with its dialog already gone.
        Dialog dialog;
        int const result = runModal<Dialog>(dialog, [&](Dialog& shown) {
            type(shown, kVideo);
            // Escape must come while a request is under way, so the step waits until the server
            // has received it.
            ASSERT_TRUE(waitUntil([&] { return servers->askedPages().size() == 1; }));
            EXPECT_EQ(page(shown), Loading);
            clock.start();
            press(&shown, Qt::Key_Escape);
        });
        // Covers the time from Escape to the end of the modal run; the dialog's destruction comes
        // after it.
        closedAfter = clock.elapsed();
        EXPECT_EQ(result, 0);
    }
    EXPECT_LT(closedAfter, 500) << "the dialog does not wait for the lookup";
    // The lookup gives up once its dialog has gone, and its end reaches nothing.
    EXPECT_TRUE(QThreadPool::globalInstance()->waitForDone(3000));
    // Gives anything the ended lookup posted a chance to be delivered, now that the dialog no
    // longer exists.
    for (int i = 0; i < 5; ++i)
        settle();
}

} // namespace youtube_test
