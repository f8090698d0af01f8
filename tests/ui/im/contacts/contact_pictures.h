/*
 * Fills one item model with ten contact rows and turns it into saved pictures. SetUp builds the
 * rows through add, which leans on the contact_rows helpers, and a test then calls drawSheets with
 * the scale that ends up in the picture names. One such call keeps eight pictures: two themes,
 * full rows or avatars, enabled or disabled. The views share the fixture's model, but each lives
 * for one turn of the loop only. Apart from the check of the view's size, the result is judged by
 * eye.
 */
#pragma once

// Pictures of contact rows for a person to look at: every status with its dot, mark and request text, own and
// received last messages, badges up to "9999+", a selected row, a 10,000-character name and a disabled list, then
// the same list in avatars only, in both themes. The rows keep their fixed colours and stand on the messaging
// window's white ground under either theme.

#include "libcore/im/contact.h"
#include "libcore/im/message.h"
#include "tests/support/pictures.h"
#include "tests/ui/im/contacts/contact_rows.h"
#include "tests/ui/legibility.h"
#include "tests/ui/themed_widgets.h"
#include "ui/im/contacts/contact_list_view.h"
#include "ui/im/contacts/contact_model_adapter.h"

#include <QStandardItemModel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace contact_pictures {

using core::im::Contact;
using core::im::ContactStatus;
using ui::im::ContactModelAdapter;

class ContactPicturesFixture : public test_support::ThemedWidgets
{
protected:
    void SetUp() override
    {
        ThemedWidgets::SetUp();
        // The rows carry contacts and messages inside QVariant values, so both sets of types are
        // registered before the first row is added.
        core::im::registerContactMetaTypes();
        core::im::registerMessageMetaTypes();
        QDateTime const now = QDateTime::currentDateTime();
        add(1, "Carl Young", core::im::ContactPendingIn, true);
        add(2, "Dana Black", core::im::ContactPendingOut, false);
        add(3, "Eli Moss", core::im::ContactDeclined, true);
        add(4, "Fay Grant", core::im::ContactBanned, false);
        add(5, "Gus Hale", core::im::ContactLinked, false);
        // Sender "u6" is the user id that makeContact gives contact 6, so this message counts as
        // received, while "me" in the next row is no contact's id. The line breaks and the run of
        // spaces show how the row folds a text into one line.
        add(6, "Bea Stone", core::im::ContactLinked, true, "See you at\n\nten   tomorrow", "u6", now.addSecs(-60), 3);
        add(7, "anna-maria", core::im::ContactLinked, true, "Sent from here", "me", now.addDays(-1), 120);
        add(8, "John 2nd", core::im::ContactLinked, false, "An older one", "u8", now.addDays(-9), 10000);
        add(9, QString(10000, QLatin1Char('W')), core::im::ContactLinked, true, QString(20000, QLatin1Char('m')), "u9",
            now.addDays(-3), 1);
        add(10, "2pac", core::im::ContactLinked, true, "Peace", "u10", now.addSecs(-3600), 0);
    }

    void TearDown() override
    {
        model.clear();
        ThemedWidgets::TearDown();
    }

    // An empty text means no last message at all, and sender and time are then ignored. The model
    // takes ownership of the new item.
    void add(int id, QString const& name, ContactStatus status, bool online, QString const& text = {},
             QString const& sender = {}, QDateTime const& time = {}, int unread = 0)
    {
        auto const contact = contact_rows::makeContact(id, name, status, online);
        contacts.push_back(contact);
        model.appendRow(contact_rows::contactItem(
            contact, text.isEmpty() ? nullptr : contact_rows::makeMessage(text, sender, time), unread));
    }

    // Names come out as contact_rows_night_100 or contact_avatars_disabled_day_200, so each
    // combination keeps its own picture.
    void drawSheets(char const* scale)
    {
        for (QString const& theme : {test_support::nightTheme(), test_support::dayTheme()}) {
            test_support::useTheme(*application, theme);
            QString const tag = theme == test_support::nightTheme() ? QStringLiteral("night") : QStringLiteral("day");
            for (bool const avatarOnly : {false, true}) {
                for (bool const enabled : {true, false}) {
                    QWidget ground;
                    ground.setAutoFillBackground(true);
                    // A plain widget is filled with the Window colour and an item view's area with
                    // Base, so both are set to white.
                    QPalette palette = ground.palette();
                    palette.setColor(QPalette::Window, Qt::white);
                    palette.setColor(QPalette::Base, Qt::white);
                    ground.setPalette(palette);
                    auto* const layout = new QVBoxLayout(&ground);
                    layout->setContentsMargins(0, 0, 0, 0);
                    // Made without a parent; addWidget hands it to the ground, which deletes it at
                    // the end of this turn.
                    auto* const view = new ui::im::ContactListView;
                    view->setModel(&model);
                    view->setAvatarOnly(avatarOnly);
                    view->setEnabled(enabled);
                    // Index 5 is contact 6, a row with a message, a time and a badge, so the
                    // selection is seen behind all of them.
                    view->setCurrentIndex(model.index(5, 0));
                    layout->addWidget(view);
                    // With no layout margins the ground at the view's hint gives the view exactly
                    // that size once shown.
                    ground.resize(view->sizeHint());
                    showTopLevel(&ground);
                    EXPECT_EQ(view->size(), view->sizeHint());
                    QString const name = QStringLiteral("contact_%1%2_%3_%4")
                                             .arg(avatarOnly ? "avatars" : "rows")
                                             .arg(enabled ? "" : "_disabled")
                                             .arg(tag)
                                             .arg(QLatin1String(scale));
                    test_support::keepWidgetPicture(ground, name);
                }
            }
        }
    }

    QStandardItemModel model;
    std::vector<std::shared_ptr<Contact>> contacts;
};

} // namespace contact_pictures
