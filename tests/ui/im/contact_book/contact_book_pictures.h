#pragma once

// Pictures of the contact bar in both of its modes and of the contact book over an engine's contacts, at rest and
// with a row selected, in both themes, at the scale of the test entry, for a person to look at.

#include "tests/support/eventually.h"
#include "tests/support/pictures.h"
#include "tests/ui/im/messaging_fixture.h"
#include "tests/ui/legibility.h"
#include "tests/ui/themed_widgets.h"
#include "ui/common/types/dpi.h"
#include "ui/im/contact_book/contact_bar.h"
#include "ui/im/contact_book/contact_book_dialog.h"
#include "ui/im/contacts/contact_model_adapter.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QListView>
#include <QSignalBlocker>
#include <QString>

#include <functional>

namespace contact_book_test {

class ContactBookPictures : public test_support::ThemedWidgets, protected im_test::MessagingFixture
{
protected:
    // Each picture in both themes, named <what>_<theme>_<scale>.
    void inBothThemes(QString const& what, QString const& scale, std::function<void(QString const&)> const& draw)
    {
        for (QString const& theme : {test_support::nightTheme(), test_support::dayTheme()}) {
            test_support::useTheme(*application, theme);
            QString const themeName =
                theme == test_support::nightTheme() ? QStringLiteral("night") : QStringLiteral("day");
            draw(QStringLiteral("%1_%2_%3").arg(what, themeName, scale));
        }
    }

    void drawBar(QString const& scale)
    {
        for (bool const minimized : {false, true})
            inBothThemes(minimized ? QStringLiteral("contact_bar_minimized") : QStringLiteral("contact_bar_full"),
                         scale, [&](QString const& name) {
                             ui::im::ContactBar bar;
                             bar.setMinimizedMode(minimized);
                             // As wide as the contact list below it: its full rows, or its avatars alone.
                             bar.resize(minimized ? 62_dpx : 240_dpx, bar.sizeHint().height());
                             showTopLevel(&bar);
                             settle();
                             test_support::keepWidgetPicture(bar, name);
                         });
    }

    // More contacts than the book has room for, a name far too long for a row among them, and one without a name.
    void drawBook(QString const& scale)
    {
        ASSERT_TRUE(signIn());
        using im_test::contactJson;
        ASSERT_TRUE(changeContacts(
            QJsonArray{contactJson(im_test::kB, "linked", im_test::kBName), contactJson(20, "linked", "adam"),
                       contactJson(21, "pending_in", "Zoe"), contactJson(22, "linked", "Anna-Maria Lopez"),
                       contactJson(23, "linked", QStringLiteral("Wolfeschlegelsteinhausen ").repeated(400)),
                       contactJson(24, "pending_out", ""), contactJson(25, "linked", "2pac"),
                       contactJson(26, "linked", "john smith")}));
        ui::im::ContactModelAdapter adapter;
        adapter.setMessaging(&messaging());
        for (bool const selected : {false, true})
            inBothThemes(
                selected ? QStringLiteral("contact_book_selected") : QStringLiteral("contact_book"), scale,
                [&](QString const& name) {
                    ui::im::ContactBookDialog dialog(&messaging(), &adapter);
                    auto* const list = dialog.findChild<QListView*>(QStringLiteral("contactBookList"));
                    ASSERT_TRUE(list);
                    showTopLevel(&dialog);
                    ASSERT_TRUE(
                        test_support::eventuallyRunningEvents([&] { return list->model()->rowCount() == 8; }, 10000));
                    if (selected) {
                        // Shown selected without being chosen, which would close the book.
                        QSignalBlocker const quiet(list->selectionModel());
                        list->selectionModel()->select(list->model()->index(2, 0), QItemSelectionModel::ClearAndSelect);
                        list->viewport()->update();
                    }
                    settle();
                    test_support::keepWidgetPicture(dialog, name);
                });
    }
};

} // namespace contact_book_test
