// Every key the program offers, read from every menu of its window and from its table of hot keys: one key sequence
// runs one command, and one command is offered under one key sequence. The web pages of the two menus' Help entries,
// each chosen as a user chooses it: one name opens one address, and one address is offered under one name.

#include "tests/support/program_start.h"
#include "tests/support/test_main.h"
#include "tests/ui/application_assembly/assembly_fixture.h"
#include "tests/ui/main/main_menu/menu_fixture.h"

#include "core/core/core.h"
#include "core/facade/facades.h"
#include "core/facade/layers.h"
#include "libcore/settings/general.h"
#include "libcore/settings/settings.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/pip/type.h"
#include "ui/application.h"
#include "ui/common/source_menu/source_menu.h"
#include "ui/main/main_menu.h"
#include "ui/main/main_menu_controller.h"
#include "ui/main/main_window.h"
#include "ui/shortcuts/shortcut.h"
#include "tests/support/ui_services.h"

#include <QDesktopServices>
#include <QKeySequence>
#include <QMenuBar>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <map>
#include <set>

VZ_USE_TEST_MAIN(whole_program_with_menu);

namespace {

using ui::shortcuts::AppShortcut;

// Where each key sequence is offered, and for which command. An entry marked with a shortcut's command is known by
// the shortcut's program name, so that its texts in the several menus ("Lock/Unlock", "Lock layer") count as one;
// any other entry by its text.
class KeyMap
{
public:
    void add(QKeySequence const& sequence, QString const& command, QString const& where)
    {
        if (sequence.isEmpty())
            return;
        QString const key = sequence.toString(QKeySequence::PortableText);
        commandsOfKey[key][command] << where;
        keysOfCommand[command][key] << where;
    }

    void addMenu(QMenu* menu, QString const& where)
    {
        for (QAction* const action : menu->actions()) {
            if (action->isSeparator())
                continue;
            QString const text = QString(action->text()).remove(QLatin1Char('&'));
            QString const place = where + QStringLiteral(" > ") + text;
            if (action->menu()) {
                addMenu(action->menu(), place);
                continue;
            }
            AppShortcut const shortcut = ui::shortcuts::shortcutOfEntry(action);
            QString const command =
                shortcut != AppShortcut::no_shortcut ? ui::shortcuts::programNameOfShortcut(shortcut) : text;
            // A bound shortcut of the action, or the hint the program's own menus draw at the right.
            add(action->shortcut(), command, place);
            QString const hint = main_menu_fixture::rightTextOf(action);
            if (!hint.isEmpty())
                add(QKeySequence::fromString(hint, QKeySequence::NativeText), command, place);
        }
    }

    // The hot keys as the manager binds them; a shortcut with tied keys fires on its modifiers with each of them.
    void addHotKeys()
    {
        ui::shortcuts::AppShortcutManager* const manager = ui::app()->shortcutManager();
        for (AppShortcut const shortcut : ui::shortcuts::allAppShortcuts()) {
            QKeySequence const sequence = manager->sequenceOfShortcut(shortcut);
            QString const name = ui::shortcuts::programNameOfShortcut(shortcut);
            std::vector<Qt::Key> const& tied = ui::shortcuts::tiedKeysTo(shortcut);
            if (tied.empty()) {
                add(sequence, name, QStringLiteral("hot keys"));
                continue;
            }
            if (sequence.isEmpty())
                continue;
            // Each tied key is a command of its own: the scene slot, or previous and next.
            for (std::size_t index = 0; index < tied.size(); ++index)
                add(QKeySequence(sequence[0] | tied[index]), QStringLiteral("%1[%2]").arg(name).arg(index),
                    QStringLiteral("hot keys"));
        }
    }

    // "Ctrl+N: New Project (main menu > File > New Project), add_new_layer (hot keys)" for each clash.
    QStringList clashes() const
    {
        QStringList found;
        for (auto const& [key, commands] : commandsOfKey) {
            if (commands.size() < 2)
                continue;
            QStringList parts;
            for (auto const& [command, places] : commands)
                parts << QStringLiteral("%1 (%2)").arg(command, places.join(QStringLiteral("; ")));
            found << key + QStringLiteral(": ") + parts.join(QStringLiteral(", "));
        }
        return found;
    }

    // "bring_layer_to_front: Ctrl+] (main menu …), Ctrl+Shift+[ (hot keys)" for each command with several keys.
    QStringList commandsUnderSeveralKeys() const
    {
        QStringList found;
        for (auto const& [command, keys] : keysOfCommand) {
            if (keys.size() < 2)
                continue;
            QStringList parts;
            for (auto const& [key, places] : keys)
                parts << QStringLiteral("%1 (%2)").arg(key, places.join(QStringLiteral("; ")));
            found << command + QStringLiteral(": ") + parts.join(QStringLiteral(", "));
        }
        return found;
    }

    std::size_t commandCount() const { return keysOfCommand.size(); }
    bool offers(QString const& command, QString const& key) const
    {
        auto const found = keysOfCommand.find(command);
        return found != keysOfCommand.end() && found->second.count(key) != 0;
    }

private:
    std::map<QString, std::map<QString, QStringList>> commandsOfKey;
    std::map<QString, std::map<QString, QStringList>> keysOfCommand;
};

class MenuKeys : public assembly_test::AssemblyTest
{
protected:
    void SetUp() override
    {
        build(true);
        ASSERT_NE(application->window(), nullptr);
        box = application->core()->engine()->videoCore()->boxCollection()->boxByID(
            application->core()->engine()->videoCore()->boxCollection()->liveBoxID());
        ASSERT_NE(box, nullptr);
        // The free layout, whose layer menu has every layer entry, with a layer on which it opens.
        box->setPipMode(core::video::pip::FreePip);
        if (box->layers().isEmpty())
            box->createLayer();
        ASSERT_FALSE(box->layers().isEmpty());
    }

    // Every menu the window shows, made afresh as the window makes them on opening.
    KeyMap keysOfTheWindow()
    {
        KeyMap keys;
        for (QMenuBar* const bar : application->window()->windowWidget()->findChildren<QMenuBar*>())
            for (QAction* const top : bar->actions())
                if (top->menu())
                    keys.addMenu(top->menu(), QStringLiteral("menu bar > ") + top->text());
        // Its keys only: the panels' titles do not matter here.
        ui::main::MainMenu mainMenu(nullptr, application->shortcutManager());
        keys.addMenu(static_cast<QMenu*>(mainMenu.qMenu()), QStringLiteral("main menu"));
        // The layer menu of the scene's top layer, named as its openers name it: by the layers' facade's ID,
        // which lists the scene's layers in the scene's own order.
        int const layerId = application->core()->layers().order(box->id()).value(box->layers().size() - 1, 0);
        ui::common::SourceMenu layerMenu(application->core(), true, true, true, {box->id(), layerId}, QVariant(layerId),
                                         test_support::uiServices(), nullptr);
        keys.addMenu(static_cast<QMenu*>(layerMenu.qMenu()), QStringLiteral("layer menu"));
        keys.addHotKeys();
        return keys;
    }

    core::video::box::IBox* box = nullptr;
};

TEST_F(MenuKeys, EachKeySequenceRunsOneCommandAndEachCommandHasOneKey)
{
    struct Case
    {
        char const* name;
        std::function<void()> before;
        // A key the walk must find for the command, which shows that the menus were read at all.
        char const* command;
        char const* key;
    };
    ui::shortcuts::AppShortcutManager* const manager = ui::app()->shortcutManager();
    Case const cases[] = {
        {"the keys of a first start", [] {}, "bring_layer_to_front", "Ctrl+Shift+["},
        // The menus show the key the user chose for a hot key, not the one it had at first.
        {"a hot key the user changed",
         [&] {
             ASSERT_EQ(manager->setSequenceForShortcut(AppShortcut::bring_layer_to_front,
                                                       QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F)),
                       ui::shortcuts::NoError);
         },
         "bring_layer_to_front", "Ctrl+Alt+F"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        c.before();
        KeyMap const keys = keysOfTheWindow();
        EXPECT_GT(keys.commandCount(), 30u) << "the menus and the hot keys were all read";
        EXPECT_TRUE(keys.offers(QString::fromLatin1(c.command), QString::fromLatin1(c.key)));
        EXPECT_EQ(keys.clashes().join(QLatin1Char('\n')).toStdString(), "") << "one key sequence, two commands";
        EXPECT_EQ(keys.commandsUnderSeveralKeys().join(QLatin1Char('\n')).toStdString(), "")
            << "one command, several key sequences";
    }
    manager->resetAllShortcuts();
}

// Takes the pages that the program hands to the desktop, at once and in order, in place of a browser.
class PageCatcher : public QObject
{
    Q_OBJECT

public:
    PageCatcher()
    {
        QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open");
    }
    ~PageCatcher() override
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    }

    QStringList pages;

public slots:
    void open(QUrl const& url) { pages << url.toString(); }
};

// Which address each entry name opens, and under which names each address is offered.
class PageMap
{
public:
    void add(QString const& name, QString const& address, QString const& where)
    {
        addressesOfName[name][address] << where;
        namesOfAddress[address][name] << where;
    }

    // "Video Tutorials: https://… (menu bar > Help), https://… (main menu > Help)" for each name with several.
    static QStringList several(std::map<QString, std::map<QString, QStringList>> const& map)
    {
        QStringList found;
        for (auto const& [one, others] : map) {
            if (others.size() < 2)
                continue;
            QStringList parts;
            for (auto const& [other, places] : others)
                parts << QStringLiteral("%1 (%2)").arg(other, places.join(QStringLiteral("; ")));
            found << one + QStringLiteral(": ") + parts.join(QStringLiteral(", "));
        }
        return found;
    }

    std::map<QString, std::map<QString, QStringList>> addressesOfName;
    std::map<QString, std::map<QString, QStringList>> namesOfAddress;
};

} // namespace

namespace {

// Each entry of the menu bar's Help menu and of the main menu's Help, chosen in turn; an entry that opens a dialog
// (About) has it closed again, an entry that opens no page adds nothing.
TEST_F(MenuKeys, EachHelpEntryNameOpensOneAddressAndEachAddressHasOneName)
{
    core::settings::General* const general = core::settings::globalSettings()->general();
    general->setSite(core::settings::General::Site::WebSite, QStringLiteral("https://www.example.org"));
    general->setSite(core::settings::General::Site::CommunityForum, QStringLiteral("https://forum.example.org"));
    PageCatcher catcher;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (QWidget* const dialog = QApplication::activeModalWidget())
            dialog->close();
    });
    closer.start(50);

    PageMap pages;
    auto const chosen = [&](QString const& name, QString const& where, std::function<void()> const& choose) {
        int const before = catcher.pages.size();
        choose();
        main_menu_fixture::settle();
        ASSERT_LE(catcher.pages.size(), before + 1) << name.toStdString() << " opened several pages";
        if (catcher.pages.size() == before + 1)
            pages.add(name, catcher.pages.last(), where);
    };

    int barEntries = 0;
    for (QMenuBar* const bar : application->window()->windowWidget()->findChildren<QMenuBar*>())
        for (QAction* const top : bar->actions()) {
            QString const menu = QString(top->text()).remove(QLatin1Char('&'));
            if (!top->menu() || menu != QStringLiteral("Help"))
                continue;
            for (QAction* const action : top->menu()->actions()) {
                if (action->isSeparator() || action->menu())
                    continue;
                ++barEntries;
                QString const name = QString(action->text()).remove(QLatin1Char('&'));
                chosen(name, QStringLiteral("menu bar > Help"), [action] { action->trigger(); });
            }
        }
    EXPECT_GE(barEntries, 2) << "the menu bar's Help menu was read";

    QStringList mainEntries;
    {
        // Its keys only: the panels' titles do not matter here.
        ui::main::MainMenu mainMenu(nullptr, application->shortcutManager());
        QAction* const help = main_menu_fixture::entryAt(static_cast<QMenu*>(mainMenu.qMenu()), {"Help"});
        ASSERT_TRUE(help && help->menu());
        for (QAction* const action : help->menu()->actions())
            if (!action->isSeparator() && !action->menu())
                mainEntries << action->text();
    }
    EXPECT_GE(mainEntries.size(), 3) << "the main menu's Help was read";
    for (QString const& name : mainEntries)
        chosen(name, QStringLiteral("main menu > Help"), [&] {
            main_menu_fixture::choose(*application->mainMenu(), {QStringLiteral("Help"), name});
        });
    closer.stop();

    EXPECT_GE(pages.namesOfAddress.size(), 3u) << "pages were opened at all";
    EXPECT_EQ(PageMap::several(pages.addressesOfName).join(QLatin1Char('\n')).toStdString(), "")
        << "one name, several addresses";
    EXPECT_EQ(PageMap::several(pages.namesOfAddress).join(QLatin1Char('\n')).toStdString(), "")
        << "one address, several names";
}

} // namespace

#include "menu_keys_test.moc"
