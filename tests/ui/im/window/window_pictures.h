#pragma once

// Pictures of the messaging window's states in both themes, for a person to look at: no chat open, B's chat with
// its history, a call to B connecting, the contact list collapsed, the contact menu open, the required account details,
// and the connection lost.

#include "tests/ui/im/window/window_fixture.h"
#include "ui/im/contact_book/contact_bar.h"
#include "ui/im/video_preview/video_preview.h"

namespace im_test {

class WindowPictures : public WindowFixture
{
protected:
    void keepAll(QString const& scale)
    {
        QDateTime const day(QDate(2026, 5, 4), QTime(9, 30), Qt::LocalTime);
        answerHistory(kBChannel,
                      {Page{QJsonArray{historyMessage("102", "Sure, the link is in the invite", day.addSecs(300)),
                                       historyMessage("101", "Are we still on for the rehearsal?", day)},
                            true}});
        ASSERT_NO_FATAL_FAILURE(openWindow());
        keepInBothThemes(QStringLiteral("no_chat"), scale);

        ASSERT_NO_FATAL_FAILURE(clickRow(kB));
        ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return chatTexts().size() == 2; }));
        keepInBothThemes(QStringLiteral("chat_b"), scale);

        // A call to B that B does not answer yet: the call above the chat with the noise and the loading dots.
        ASSERT_TRUE(placeCallToB());
        ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return main()->videoPreview()->isCallShown(); }));
        keepInBothThemes(QStringLiteral("calling_b"), scale);
        ASSERT_TRUE(endCallOfB());

        // Dragged left of half the avatar width: the list and the bar narrow to the avatars.
        dragHandleTo(QPoint(main()->contactList()->avatarOnlyWidthHint() / 2 - 1, 20));
        ASSERT_TRUE(main()->isLeftPanelMinimized());
        keepInBothThemes(QStringLiteral("collapsed"), scale);
        main()->setLeftPanelMinimized(false);

        whileDialogShows([&] {
            if (test_support::eventuallyRunningEvents([&] { return shownDialog() != nullptr; }))
                keepInBothThemes(QStringLiteral("contact_menu"), scale);
            if (ui::common::DialogWidget* const dialog = shownDialog())
                dialog->reject();
        });
        emit main()->contactBar()->requiredShowContactMenu();

        ASSERT_TRUE(dropSocket());
        keepInBothThemes(QStringLiteral("connecting"), scale);
        ASSERT_TRUE(restoreSocket());
    }

    // An account without a last name: the window asks for it at once.
    void keepRequiredInfo(QString const& scale)
    {
        addRules(QJsonArray{QJsonObject{
            {"command", "get_contact_list"},
            {"result",
             QJsonObject{{"status", "success"},
                         {"data", QJsonObject{{"revision", 1},
                                              {"my_contact", ownAccount("me@example.com", "Ann", "", "me", true)},
                                              {"contact_list", contacts()}}}}}}});
        ASSERT_TRUE(signIn());
        makeController();
        whileDialogShows([&] {
            controller->widget()->resize(QSize(900, 600) * ratio());
            if (test_support::eventuallyRunningEvents([&] { return shownDialog() != nullptr; }))
                keepInBothThemes(QStringLiteral("required_info"), scale);
            if (ui::common::DialogWidget* const dialog = shownDialog())
                dialog->reject();
        });
        controller->show();
    }
};

} // namespace im_test
