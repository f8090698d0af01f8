#pragma once

// The Hotkeys view as the settings page hosts it (in a page frame with its header and the bottom strip), on an X
// server of the test's own: a shortcut manager on the test's settings store, keys and clicks given through the X
// server with xdotool, as a person gives them, and what was stored read back with the sqlite3 program.

#include "libcore/feature/config.h"
#include "libcore/feature/hidden_features.h"
#include "libcore/misc/storage_location.h"
#include "tests/support/sqlite_cli.h"
#include "tests/ui/settings/hotkeys/hotkeys_fixture.h"
#include "tests/ui/themed_widgets.h"
#include "tests/ui/x_keys.h"
#include "ui/controls/check_box.h"
#include "ui/settings/hotkeys/bottom_hotkey_page_panel.h"
#include "ui/settings/hotkeys/shortcut_edit_widget.h"
#include "ui/settings/hotkeys/shortcut_field.h"
#include "ui/settings/tab_bar/tab_bar_header.h"
#include "ui/settings/tab_bar/tab_bar_view.h"
#include "ui/settings/view/hotkeys_view.h"
#include "ui/shortcuts/app_shortcut.h"
#include "ui/shortcuts/shortcut.h"

#include <QLineEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

QT_BEGIN_NAMESPACE
inline void PrintTo(QString const& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace hotkeys_page_test {

using namespace ui::shortcuts;
using ui::settings::view::Hotkeys;
using ui::settings::view::hotkeys::ShortcutEditWidget;
using ui::settings::view::hotkeys::ShortcutField;

// A click through the X server: the pointer moves there first, so that the widget sees it enter.
inline bool xClickAt(QPoint const& global)
{
    return test_support::runXdotool({QStringLiteral("mousemove"), QString::number(global.x()),
                                     QString::number(global.y()), QStringLiteral("sleep"), QStringLiteral("0.1"),
                                     QStringLiteral("click"), QStringLiteral("1")});
}

class HotkeysPage : public test_support::ThemedWidgets
{
protected:
    void SetUp() override
    {
        ThemedWidgets::SetUp();
        manager = hotkeys_test::managerAtDefaults();
    }

    void TearDown() override
    {
        window.reset();
        manager.reset();
        ThemedWidgets::TearDown();
    }

    // The page in its frame, with a plain text field beside it that takes the focus away from the rows.
    Hotkeys& page(core::feature::IHiddenFeatures const* hidden = nullptr)
    {
        if (!window) {
            window = std::make_unique<QWidget>();
            auto* const layout = new QVBoxLayout(window.get());
            layout->setContentsMargins(0, 0, 0, 0);
            other = new QLineEdit(window.get());
            other->setObjectName(QStringLiteral("other"));
            layout->addWidget(other);
            frame = new ui::settings::tab_bar::View(true);
            view = new Hotkeys(frame->header(), *manager, hidden);
            frame->setWidget(view);
            frame->setBottomWidget(new ui::settings::view::hotkeys::BottomHotkeyPagePanel(*manager));
            layout->addWidget(frame, 1);
            window->setGeometry(20, 20, 520, 900);
            showTopLevel(window.get());
            window->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
            settle();
        }
        return *view;
    }

    ShortcutEditWidget* row(AppShortcut shortcut)
    {
        for (ShortcutEditWidget* const found : page().rows())
            if (found->shortcut() == shortcut)
                return found;
        return nullptr;
    }
    ShortcutField* field(AppShortcut shortcut) { return row(shortcut)->field(); }
    ui::controls::CheckBox* globalBox(AppShortcut shortcut)
    {
        return row(shortcut)->findChild<ui::controls::CheckBox*>(QStringLiteral("global"));
    }

    // Brings the widget into the frame's sight and clicks it through the X server.
    void xClick(QWidget* widget)
    {
        ASSERT_NE(widget, nullptr);
        view->showWidgetToUser(widget);
        settle();
        ASSERT_TRUE(xClickAt(widget->mapToGlobal(widget->rect().center())));
        settle();
    }

    // The field takes the focus from a click, as a user gives it.
    void focus(ShortcutField* target)
    {
        xClick(target);
        ASSERT_TRUE(waitFor([&] { return target->hasFocus(); }, 5000)) << "the field took no focus";
    }

    void focusElsewhere()
    {
        xClick(other);
        ASSERT_TRUE(waitFor([&] { return other->hasFocus(); }, 5000));
    }

    // The chords as xdotool names them ("ctrl+shift+o"), pressed one after the other.
    void press(QStringList const& chords)
    {
        ASSERT_TRUE(test_support::pressKeys(chords));
        settle();
    }

    // The stored "key_sequence" of a shortcut as sqlite3 reads it, as text of the stored key sequence; empty when
    // the shortcut has no stored sequence.
    static QString storedSequence(AppShortcut shortcut)
    {
        QString const file = core::misc::settingsPath();
        return test_support::sqliteQuery(
            file, QStringLiteral("SELECT quote(v.data) FROM value v JOIN object o ON v.object_id = o.id JOIN object h "
                                 "ON o.parent_id = h.id WHERE h.field_name = 'app_hotkeys' AND o.field_name = '%1' "
                                 "AND v.name = 'key_sequence';")
                      .arg(programNameOfShortcut(shortcut)));
    }

    std::unique_ptr<AppShortcutManager> manager;
    std::unique_ptr<QWidget> window;
    QLineEdit* other = nullptr;
    ui::settings::tab_bar::View* frame = nullptr;
    Hotkeys* view = nullptr;
};

} // namespace hotkeys_page_test
