#pragma once

// The messaging window on a real engine signed in to the stand-ins (messaging_fixture.h): its controller made as
// the program makes it, with a sign-in offer the test plays (it counts the offers and signs in when told to), and
// the window's parts as a user reaches them: a contact's row clicked, text typed into the send box, the dialogs
// shown over the window's content while the test acts in their nested loop.

#include "core/facade/facades.h"
#include "core/facade/messaging.h"
#include "tests/support/eventually.h"
#include "tests/support/pictures.h"
#include "tests/ui/im/messaging_fixture.h"
#include "tests/ui/legibility.h"
#include "tests/ui/themed_widgets.h"
#include "ui/common/dialog_widget.h"
#include "ui/common/layered_background.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/im/chat/chat_area.h"
#include "ui/im/chat/chat_model.h"
#include "ui/im/contact_list/contact_list.h"
#include "ui/im/contacts/contact_list_resize_widget.h"
#include "ui/im/contacts/contact_list_view.h"
#include "ui/im/contacts/contact_model_adapter.h"
#include "ui/im/im_window.h"
#include "ui/im/main_widget/main_widget.h"

#include <QApplication>
#include <QJsonObject>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace im_test {

// The account as the service lists it, with the details a test chooses.
inline QJsonObject ownAccount(QString const& email, QString const& firstName, QString const& lastName,
                              QString const& username, bool confirmed)
{
    return {{"contact_id", kMeId},  {"user_id", kMeUserId}, {"first_name", firstName}, {"last_name", lastName},
            {"username", username}, {"status", "linked"},   {"email", email},          {"confirmed_email", confirmed}};
}

class WindowFixture : public test_support::ThemedWidgets, protected MessagingFixture
{
protected:
    void TearDown() override
    {
        controller.reset();
        ThemedWidgets::TearDown();
    }

    static double ratio() { return QApplication::primaryScreen()->logicalDotsPerInchY() / 72.0; }

    // The controller as the program makes it; the offer signs in when signInOnOffer is set.
    void makeController()
    {
        controller = std::make_unique<ui::im::ImWindow>(&facades(), [this] {
            ++offers;
            if (signInOnOffer)
                signedInByOffer = signIn();
        });
    }

    // Signed in, the window shown at 900 by 600 points with every contact listed.
    void openWindow()
    {
        ASSERT_TRUE(signIn());
        makeController();
        controller->show();
        ASSERT_NE(controller->widget(), nullptr);
        controller->widget()->resize(QSize(900, 600) * ratio());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(controller->widget()));
        ASSERT_TRUE(test_support::eventuallyRunningEvents(
            [&] { return listedIds().size() == messaging().contactIds().size(); }));
        settle();
    }

    ui::im::MainWidget* main() const { return controller->mainWidget(); }
    ui::im::ContactListView* listView() const
    {
        return test_support::descendantOfType<ui::im::ContactListView>(main()->contactList());
    }

    // The rows of the contact list as they are sorted now: the contact ids, top first.
    QList<int> listedIds() const
    {
        QList<int> ids;
        QAbstractItemModel const* const model = listView() ? listView()->model() : nullptr;
        for (int row = 0; model && row < model->rowCount(); ++row)
            ids << model->index(row, 0).data(ui::im::ContactModelAdapter::ContactIdRole).toInt();
        return ids;
    }

    // A left click on the contact's row; waits until its chat is open.
    void clickRow(int contactId)
    {
        ui::im::ContactListView* const view = listView();
        ASSERT_NE(view, nullptr);
        int const row = listedIds().indexOf(contactId);
        ASSERT_GE(row, 0) << contactId;
        QRect const rect = view->visualRect(view->model()->index(row, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
        ASSERT_TRUE(test_support::eventuallyRunningEvents(
            [&] { return main()->currentContact() && main()->currentContact()->id() == contactId; }));
    }

    // The left button pressed on the handle and dragged to the point of the contact list.
    void dragHandleTo(QPoint const& inList)
    {
        ui::im::ContactListResizeWidget* const handle = main()->resizeHandle();
        QPoint const global = main()->contactList()->mapToGlobal(inList);
        QPoint const start(handle->width() / 2, handle->height() / 2);
        QMouseEvent press(QEvent::MouseButtonPress, start, handle->mapToGlobal(start), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(handle, &press);
        QPoint const local = handle->mapFromGlobal(global);
        QMouseEvent move(QEvent::MouseMove, local, global, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(handle, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(handle, &release);
        settle();
    }

    // The texts of the chat's message rows, oldest first (date rows left out).
    QStringList chatTexts() const
    {
        QStringList texts;
        ui::im::ChatModel const* const model = main()->chatArea()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            if (!model->isDateRow(row))
                texts << model->messageAt(row)->text();
        return texts;
    }

    ui::common::LayeredBackground* layered() const
    {
        return test_support::descendantOfType<ui::common::LayeredBackground>(main());
    }

    // The dialog shown on top of the window's content, or null.
    ui::common::DialogWidget* shownDialog() const
    {
        ui::common::LayeredBackground* const background = layered();
        return background ? background->currentWidget() : nullptr;
    }

    // Runs the steps from the event loop once the open call below has shown its dialog, so that they act while its
    // nested loop waits; every step should end the dialogs it made wait.
    void whileDialogShows(std::function<void()> steps)
    {
        QTimer::singleShot(0, controller.get(), [steps = std::move(steps)] { steps(); });
    }

    void keep(QString const& state, char const* theme, QString const& scale)
    {
        settle();
        controller->widget()->repaint();
        test_support::keepWidgetPicture(*controller->widget(),
                                        QStringLiteral("im_window_%1_%2_%3").arg(state, QLatin1String(theme), scale));
    }

    void keepInBothThemes(QString const& state, QString const& scale)
    {
        for (auto const& theme : test_support::standardThemes()) {
            application->themeManager()->load(ui::common::theme::standardThemePath(theme.theme));
            settle();
            keep(state, theme.name, scale);
        }
    }

    std::unique_ptr<ui::im::ImWindow> controller;
    int offers = 0;
    bool signInOnOffer = false;
    bool signedInByOffer = false;
};

} // namespace im_test
