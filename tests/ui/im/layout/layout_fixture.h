#pragma once

// The messaging window's content on a real engine signed in to the stand-ins (messaging_fixture.h), as a user sees
// it: B and the other contacts listed, B's chat opened by a click on its row, text typed into the send box.

#include "tests/support/eventually.h"
#include "tests/support/pictures.h"
#include "tests/ui/im/layout/messaging_layout.h"
#include "tests/ui/im/messaging_fixture.h"
#include "tests/ui/legibility.h"
#include "tests/ui/themed_widgets.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/im/chat/chat_model.h"
#include "ui/im/chat/chat_text_edit.h"
#include "ui/im/chat/chat_view.h"

#include <QScreen>
#include <QTest>

namespace im_test {

class LayoutFixture : public test_support::ThemedWidgets, protected MessagingFixture
{
protected:
    void TearDown() override
    {
        layout.reset();
        ThemedWidgets::TearDown();
    }

    static double ratio() { return QApplication::primaryScreen()->logicalDotsPerInchY() / 72.0; }

    // Signs in, then lays the widgets out in a window of 900 by 600 points, shown, with the contacts listed.
    void open()
    {
        ASSERT_TRUE(signIn());
        layout = std::make_unique<MessagingLayout>(&messaging());
        layout->resize(QSize(900, 600) * ratio());
        showTopLevel(layout.get());
        ASSERT_TRUE(test_support::eventuallyRunningEvents(
            [&] { return layout->listedIds().size() == messaging().contactIds().size(); }));
        settle();
    }

    // A left click on the contact's row of the list.
    void click(int contactId)
    {
        QRect const row = layout->rowOf(contactId);
        ASSERT_TRUE(row.isValid()) << contactId;
        layout->listArea->ensureVisible(row.center().x(), row.center().y());
        QTest::mouseClick(layout->list->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
        ASSERT_TRUE(test_support::eventuallyRunningEvents(
            [&] { return layout->contact() && layout->contact()->id() == contactId; }));
    }

    // The texts of the chat's message rows, oldest first (date rows left out).
    QStringList chatTexts() const
    {
        QStringList texts;
        ui::im::ChatModel const* const model = layout->chat->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            if (!model->isDateRow(row))
                texts << model->messageAt(row)->text();
        }
        return texts;
    }

    // A page of B's history: three messages of a past day, newest first as the service sends them.
    static QJsonArray bsHistory()
    {
        QDateTime const day(QDate(2026, 5, 4), QTime(9, 30), Qt::LocalTime);
        return QJsonArray{historyMessage("103", "See you at the stream tonight", day.addSecs(600), kMeUserId),
                          historyMessage("102", "Sure, the link is in the invite", day.addSecs(300)),
                          historyMessage("101", "Are we still on for the rehearsal?", day)};
    }

    void keep(QString const& state, char const* theme, QString const& scale)
    {
        settle();
        layout->repaint();
        test_support::keepWidgetPicture(
            *layout, QStringLiteral("messaging_layout_%1_%2_%3").arg(state, QLatin1String(theme), scale));
    }

    // The whole layout in both themes: signed in with no chat open, then B's chat with its history and a new
    // message, and the connection lost.
    void keepAll(QString const& scale)
    {
        answerHistory(kBChannel, {Page{bsHistory(), true}});
        ASSERT_NO_FATAL_FAILURE(open());
        keepInBothThemes(QStringLiteral("no_chat"), scale);
        ASSERT_NO_FATAL_FAILURE(click(kB));
        ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return chatTexts().size() == 3; }));
        ASSERT_TRUE(pushFromB("Here is the new running order", 104));
        ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return chatTexts().size() == 4; }));
        keepInBothThemes(QStringLiteral("chat_b"), scale);
        ASSERT_TRUE(dropSocket());
        keepInBothThemes(QStringLiteral("connecting"), scale);
        ASSERT_TRUE(restoreSocket());
    }

    void keepInBothThemes(QString const& state, QString const& scale)
    {
        for (auto const& theme : test_support::standardThemes()) {
            application->themeManager()->load(ui::common::theme::standardThemePath(theme.theme));
            settle();
            keep(state, theme.name, scale);
        }
    }

    std::unique_ptr<MessagingLayout> layout;
};

} // namespace im_test
