/*
 * Supplies the drawing routines that the test files for the single scales share. Each routine
 * prepares its data, then has inBothThemes() load a theme and call back with the finished picture
 * name, and the callback builds new widgets, lets them settle and keeps the picture. The list and
 * the menu need a signed-in engine, while the link panel gets by with a contact made on the spot.
 * The scale passed in goes into the name alone and resizes nothing.
 */
#pragma once

// Pictures of the contact list (at rest, with B selected, disconnected, in avatars alone), of the contact menu (at
// rest and with an entry under the pointer) and of the call-link panel (a plain link, and a long name with a link
// full of markup), in both themes, at the scale of the test entry, for a person to look at.

#include "tests/support/eventually.h"
#include "tests/support/pictures.h"
#include "tests/support/pointer.h"
#include "tests/ui/im/messaging_fixture.h"
#include "tests/ui/legibility.h"
#include "tests/ui/themed_widgets.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/base_button.h"
#include "ui/im/contact_list/contact_list.h"
#include "ui/im/contact_list/contact_menu.h"
#include "ui/im/contacts/contact_model_adapter.h"
#include "ui/im/video_call/link_presenter.h"

#include <QAbstractItemView>
#include <QString>

#include <functional>

namespace contact_list_test {

class ContactListPictures : public test_support::ThemedWidgets, protected im_test::MessagingFixture
{
protected:
    void SetUp() override
    {
        ThemedWidgets::SetUp();
        // Keeps a pointer left over the window from showing up as a hover in the pictures at rest.
        test_support::moveCursorAway();
    }

    // Each picture in both themes, named <what>_<theme>_<scale>.
    void inBothThemes(QString const& what, QString const& scale, std::function<void(QString const&)> const& draw)
    {
        for (test_support::StandardThemeCase const& standard : test_support::standardThemes()) {
            // The theme is loaded and settled before draw runs, so the widgets made in the
            // callback are built under the theme they are pictured in. With "contact_menu", a
            // theme called "dark" and scale "200" the name would be "contact_menu_dark_200".
            application->themeManager()->load(ui::common::theme::standardThemePath(standard.theme));
            settle();
            draw(QStringLiteral("%1_%2_%3").arg(what, QString::fromLatin1(standard.name), scale));
        }
    }

    void drawList(QString const& scale)
    {
        ASSERT_TRUE(signIn());
        // Pushed once, ahead of the loop, so the pictures of all looks show the same message.
        ASSERT_TRUE(pushFromB(QStringLiteral("See you at the call at five"), 501));
        ui::im::ContactModelAdapter adapter;
        adapter.setMessaging(&messaging());
        enum class Look
        {
            rest,
            selected,
            disconnected,
            avatars,
        };
        struct Case
        {
            Look look;
            char const* name;
        };
        // The order matters for the connection: the socket goes down just before the disconnected
        // look, stays down for its pictures in both themes, and is restored before the avatars are
        // drawn.
        for (Case const& c :
             {Case{Look::rest, "contact_list"}, Case{Look::selected, "contact_list_selected"},
              Case{Look::disconnected, "contact_list_disconnected"}, Case{Look::avatars, "contact_list_avatars"}}) {
            if (c.look == Look::disconnected)
                ASSERT_TRUE(dropSocket());
            // A failed ASSERT in this callback leaves the callback alone; the next theme is still
            // drawn.
            inBothThemes(QString::fromLatin1(c.name), scale, [&](QString const& name) {
                // A new list for each picture, so no selection or width carries over from the one
                // before.
                ui::im::ContactList list(&messaging(), &adapter);
                // Has to come before the resize, which reads the view's size hint for this mode.
                list.setMinimizedMode(c.look == Look::avatars);
                auto* const view = list.findChild<QAbstractItemView*>(QStringLiteral("contactListView"));
                ASSERT_TRUE(view);
                // In avatars alone, as narrow as the view then wants to be.
                list.resize(c.look == Look::avatars ? view->sizeHint().width() : int(260_dpx), 420_dpy);
                showTopLevel(&list);
                // The picture waits for a row per contact. The selection below depends on this
                // too, as choosing a contact the model does not hold selects nothing.
                ASSERT_TRUE(test_support::eventuallyRunningEvents(
                    [&] { return view->model()->rowCount() == contacts().size(); }));
                if (c.look == Look::selected)
                    list.setSelectedContact(contactB());
                settle();
                test_support::keepWidgetPicture(list, name);
            });
            if (c.look == Look::disconnected)
                ASSERT_TRUE(restoreSocket());
        }
    }

    void drawMenu(QString const& scale)
    {
        ASSERT_TRUE(signIn());
        for (bool const hovered : {false, true})
            inBothThemes(hovered ? QStringLiteral("contact_menu_hovered") : QStringLiteral("contact_menu"), scale,
                         [&](QString const& name) {
                             ui::im::ContactMenu menu(&messaging());
                             menu.resize(menu.sizeHint().width(), 320_dpy);
                             showTopLevel(&menu);
                             auto* const entry =
                                 menu.findChild<ui::controls::BaseButton*>(QStringLiteral("contactMenuContacts"));
                             ASSERT_TRUE(entry);
                             if (hovered)
                                 test_support::moveCursorTo(entry);
                             settle();
                             test_support::keepWidgetPicture(menu, name);
                             // Leaves the pointer outside again, so the next menu does not open
                             // beneath it.
                             test_support::moveCursorAway();
                         });
    }

    void drawLinkPanel(QString const& scale)
    {
        struct Case
        {
            char const* name;
            char const* contact;
            char const* link;
        };
        // The second case puts tags and an entity into the name and the link, so the picture shows
        // whether they appear as typed or are interpreted. Its long name also tests how the
        // message wraps.
        for (Case const& c :
             {Case{"link_panel", "Bea Stone", "https://example.com/call/one-time?k=1a2b3c"},
              Case{"link_panel_markup", "Wolfeschlegelsteinhausenbergerdorff Maximiliane <i>von</i> Stone",
                   "<b>bold</b> &amp; <a href=\"https://evil.example\">click</a>"}})
            inBothThemes(QString::fromLatin1(c.name), scale, [&](QString const& name) {
                auto const contact = std::make_shared<core::im::Contact>(7, QString::fromUtf8(c.contact));
                QWidget column;
                column.resize(420_dpx, 160_dpy);
                // Owned by column, its parent, which deletes it at the end of the callback.
                auto* const panel = new ui::im::video_call::LinkPresenter(&column);
                panel->setPresentingContact(contact);
                panel->presentLink(contact, QString::fromUtf8(c.link));
                showTopLevel(&column);
                panel->resize(column.width(), panel->sizeHint().height());
                settle();
                // Sized a second time on purpose. The first resize gives the panel its width; once
                // that has settled, the hint is read again, so a height that depends on how the
                // text wraps at that width is taken into account.
                panel->resize(column.width(), panel->sizeHint().height());
                settle();
                test_support::keepWidgetPicture(*panel, name);
            });
    }
};

} // namespace contact_list_test
