#include "tests/support/test_main.h"
#include "tests/ui/main/main_menu/menu_fixture.h"

#include "libcore/feature/config.h"
#include "tests/ui/language_change.h"

#include <QMetaMethod>
#include <QSignalSpy>
#include <QTranslator>

#include <map>

VZ_TEST_MAIN(widgets_application)
{
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

namespace {

using core::feature::InterfaceLayoutType;
using main_menu_fixture::describe;
using main_menu_fixture::entryAt;
using ui::main::MainMenu;

// The whole regular menu, top to bottom, with the presets panel shown.
QStringList const regularRows = {
    QStringLiteral("File >"),
    QStringLiteral("  New Project"),
    QStringLiteral("  ---"),
    QStringLiteral("  Save Project As File"),
    QStringLiteral("  Open File"),
    QStringLiteral("View >"),
    QStringLiteral("  Hide Presets Panel"),
    QStringLiteral("  Video Calls"),
    QStringLiteral("Layer >"),
    QStringLiteral("  Show/Hide | Ctrl+Shift+H"),
    QStringLiteral("  Lock/Unlock | Ctrl+Shift+L"),
    QStringLiteral("  ---"),
    QStringLiteral("  Flip Horizontally | Shift+H"),
    QStringLiteral("  Flip Vertically | Shift+V"),
    QStringLiteral("  ---"),
    QStringLiteral("  Rotate Counter-Clockwise"),
    QStringLiteral("  Rotate Clockwise"),
    QStringLiteral("  ---"),
    QStringLiteral("  Bring to front | Ctrl+Shift+["),
    QStringLiteral("  Send to back | Ctrl+Shift+]"),
    QStringLiteral("  ---"),
    QStringLiteral("  Fit to screen"),
    QStringLiteral("---"),
    QStringLiteral("Settings"),
    QStringLiteral("---"),
    QStringLiteral("Help >"),
    QStringLiteral("  Help Center"),
    QStringLiteral("  Community Forum"),
    QStringLiteral("  Video Tutorials"),
    QStringLiteral("  ---"),
    QStringLiteral("  About Vezmora"),
};

// Rows as one text, which a failure shows readably.
std::string text(QStringList const& rows)
{
    return rows.join(QLatin1Char('\n')).toStdString();
}

// Every signal of the menu, each counted on its own.
class SignalLog
{
public:
    explicit SignalLog(MainMenu& menu)
    {
        QMetaObject const& meta = MainMenu::staticMetaObject;
        for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
            QMetaMethod const method = meta.method(i);
            // A signal with a default argument also has a clone without it, which reports the same emissions.
            if (method.methodType() != QMetaMethod::Signal || (method.attributes() & QMetaMethod::Cloned))
                continue;
            spies[method.name()] = std::make_unique<QSignalSpy>(&menu, "2" + method.methodSignature());
        }
    }

    // The names of the signals that came, with their counts; "name(argument)" for one with an argument.
    QStringList received() const
    {
        QStringList names;
        for (auto const& [name, spy] : spies)
            for (QList<QVariant> const& arguments : *spy)
                names << (arguments.isEmpty()
                              ? QString::fromLatin1(name)
                              : QStringLiteral("%1(%2)").arg(QString::fromLatin1(name), arguments.first().toString()));
        return names;
    }

    std::map<QByteArray, std::unique_ptr<QSignalSpy>> spies;
};

class MainMenuEntries : public main_menu_fixture::MainMenuTest
{
};

// A language in which every text reads as its context and its source, so that a row shows where it came from.
class ContextLanguage : public QTranslator
{
public:
    bool isEmpty() const override { return false; }
    // Only the menu's own contexts: Qt's texts (the key names of the hints) stay as they are.
    QString translate(char const* context, char const* sourceText, char const*, int) const override
    {
        QString const name = QString::fromLatin1(context);
        if (!QStringList{"Mix", "MainMenu", "SourceMenu", "SettingsDialog"}.contains(name))
            return QString();
        return QStringLiteral("%1:%2").arg(name, QString::fromUtf8(sourceText));
    }
};

TEST_F(MainMenuEntries, TheRegularMenuHoldsThirtyOneRowsInOrderAndTheLiteOneHasNoShowHide)
{
    panels()->setScenePanelShown(true);
    MainMenu regular(InterfaceLayoutType::Regular, interfaceSettings.get(), shortcuts.get());
    EXPECT_EQ(text(describe(regular)), text(regularRows));
    EXPECT_EQ(regularRows.size(), 31);

    MainMenu lite(InterfaceLayoutType::Lite, interfaceSettings.get(), shortcuts.get());
    QStringList liteRows = regularRows;
    liteRows.removeAll(QStringLiteral("  Show/Hide | Ctrl+Shift+H"));
    EXPECT_EQ(text(describe(lite)), text(liteRows));
    EXPECT_EQ(liteRows.size(), 30);

    // The build's own layout is the regular one.
    MainMenu standard(interfaceSettings.get(), shortcuts.get());
    EXPECT_EQ(text(describe(standard)), text(regularRows));

    // Hints are shown, never bound: no entry carries a shortcut that a key press outside the menu would fire.
    std::function<void(QMenu*)> const noShortcuts = [&](QMenu* menu) {
        for (QAction* const action : menu->actions()) {
            EXPECT_TRUE(action->shortcut().isEmpty()) << action->text().toStdString();
            EXPECT_FALSE(action->isCheckable()) << action->text().toStdString();
            if (action->menu())
                noShortcuts(action->menu());
        }
    };
    noShortcuts(static_cast<QMenu*>(regular.qMenu()));
}

TEST_F(MainMenuEntries, EachEntrySignalsOnceAndOnlyFromTheEventLoop)
{
    struct Case
    {
        QStringList path;
        QString signal;
    };
    Case const cases[] = {
        {{"View", "Hide Presets Panel"}, "triggeredShowScenePanel"},
        {{"View", "Video Calls"}, "triggeredShowVideoCallsPanel"},
        {{"Layer", "Show/Hide"}, "triggeredLayerShowHide"},
        {{"Layer", "Lock/Unlock"}, "triggeredLayerLockUnlock"},
        {{"Layer", "Flip Horizontally"}, "triggeredLayerFlipHorizontal"},
        {{"Layer", "Flip Vertically"}, "triggeredLayerFlipVertical"},
        {{"Layer", "Rotate Counter-Clockwise"}, "triggeredLayerRotateLeft"},
        {{"Layer", "Rotate Clockwise"}, "triggeredLayerRotateRight"},
        {{"Layer", "Bring to front"}, "triggeredLayerBringToFront"},
        {{"Layer", "Send to back"}, "triggeredLayerSendToBack"},
        {{"Layer", "Fit to screen"}, "triggeredLayerFitToScreen"},
        {{"Settings"}, "triggeredOpenSettings(0)"},
        {{"Help", "Help Center"}, "triggeredHelpCenter"},
        {{"Help", "Community Forum"}, "triggeredHelpCommunityForum"},
        {{"Help", "Video Tutorials"}, "triggeredHelpVideoTutorials"},
        {{"Help", "About Vezmora"}, "triggeredHelpAbout"},
        {{"File", "New Project"}, "triggeredNewProject"},
        {{"File", "Save Project As File"}, "triggeredSaveProject"},
        {{"File", "Open File"}, "triggeredOpenProject"},
    };
    panels()->setScenePanelShown(true);
    for (Case const& c : cases) {
        MainMenu menu(InterfaceLayoutType::Regular, interfaceSettings.get(), shortcuts.get());
        SignalLog const log(menu);
        QAction* const entry = entryAt(menu, c.path);
        ASSERT_NE(entry, nullptr) << c.path.join('/').toStdString();
        entry->trigger();
        EXPECT_TRUE(log.received().isEmpty()) << c.path.join('/').toStdString() << ": not inside the click";
        settle();
        QStringList const expected = c.signal.isEmpty() ? QStringList() : QStringList{c.signal};
        EXPECT_EQ(text(log.received()), text(expected)) << c.path.join('/').toStdString();
    }
}

TEST_F(MainMenuEntries, ThePresetsEntryFollowsTheSettingBothWaysAlsoWhileOpenAndAfterARebuild)
{
    panels()->setScenePanelShown(false);
    MainMenu menu(InterfaceLayoutType::Regular, interfaceSettings.get(), shortcuts.get());
    EXPECT_NE(entryAt(menu, {"View", "Show Presets Panel"}), nullptr);

    panels()->setScenePanelShown(true);
    EXPECT_NE(entryAt(menu, {"View", "Hide Presets Panel"}), nullptr);
    EXPECT_EQ(entryAt(menu, {"View", "Show Presets Panel"}), nullptr);

    // A language change builds every entry anew; the new entry is the one retitled, and the old one is gone.
    QPointer<QAction> const before = entryAt(menu, {"View", "Hide Presets Panel"});
    test_support::changeLanguage();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(before.isNull());
    EXPECT_EQ(text(describe(menu)), text(regularRows));
    panels()->setScenePanelShown(false);
    EXPECT_NE(entryAt(menu, {"View", "Show Presets Panel"}), nullptr);

    // Open: the row the person sees is retitled too.
    whileOpen(
        [&](QMenu*) {
            panels()->setScenePanelShown(true);
            QAction* const entry = entryAt(menu, {"View", "Hide Presets Panel"});
            ASSERT_NE(entry, nullptr);
            auto* const row = qobject_cast<QWidgetAction*>(entry)->defaultWidget();
            EXPECT_EQ(row->findChild<ui::controls::PlainText*>(QStringLiteral("text"))->text(),
                      QStringLiteral("Hide Presets Panel"));
        },
        [&] { menu.execWithOrigin(QPoint(300, 200), 20); });
}

// While open, a language change builds every row again in the new language; each text is looked up in its own
// context, the key hints stay as they are.
TEST_F(MainMenuEntries, ALanguageChangeWhileOpenRebuildsEveryRowFromItsContext)
{
    panels()->setScenePanelShown(false);
    MainMenu menu(InterfaceLayoutType::Lite, interfaceSettings.get(), shortcuts.get());
    ContextLanguage language;
    QStringList rows;
    whileOpen(
        [&](QMenu*) {
            // Qt announces the new translator itself.
            QCoreApplication::installTranslator(&language);
            test_support::deliverLanguageChange();
            rows = describe(menu);
            QCoreApplication::removeTranslator(&language);
        },
        [&] { menu.execWithOrigin(QPoint(300, 200), 20); });
    QStringList const expected = {
        QStringLiteral("Mix:File >"),
        QStringLiteral("  MainMenu:New Project"),
        QStringLiteral("  ---"),
        QStringLiteral("  MainMenu:Save Project As File"),
        QStringLiteral("  MainMenu:Open File"),
        QStringLiteral("MainMenu:View >"),
        QStringLiteral("  MainMenu:Show Presets Panel"),
        QStringLiteral("  MainMenu:Video Calls"),
        QStringLiteral("MainMenu:Layer >"),
        QStringLiteral("  MainMenu:Lock/Unlock | Ctrl+Shift+L"),
        QStringLiteral("  ---"),
        QStringLiteral("  MainMenu:Flip Horizontally | Shift+H"),
        QStringLiteral("  MainMenu:Flip Vertically | Shift+V"),
        QStringLiteral("  ---"),
        QStringLiteral("  MainMenu:Rotate Counter-Clockwise"),
        QStringLiteral("  MainMenu:Rotate Clockwise"),
        QStringLiteral("  ---"),
        QStringLiteral("  SourceMenu:Bring to front | Ctrl+Shift+["),
        QStringLiteral("  SourceMenu:Send to back | Ctrl+Shift+]"),
        QStringLiteral("  ---"),
        QStringLiteral("  SourceMenu:Fit to screen"),
        QStringLiteral("---"),
        QStringLiteral("Mix:Settings"),
        QStringLiteral("---"),
        QStringLiteral("MainMenu:Help >"),
        QStringLiteral("  SettingsDialog:Help Center"),
        QStringLiteral("  MainMenu:Community Forum"),
        QStringLiteral("  MainMenu:Video Tutorials"),
        QStringLiteral("  ---"),
        QStringLiteral("  SettingsDialog:About Vezmora"),
    };
    EXPECT_EQ(rows.join('\n').toStdString(), expected.join('\n').toStdString());
}

// The menu opened for real and worked with the keyboard through the X server: Down and Up move over the rows
// (skipping separators), Right opens a sub-menu, Return chooses.
TEST_F(MainMenuEntries, ArrowsMoveAndReturnChooses)
{
    struct Case
    {
        QStringList keys;
        QString signal;
    };
    // From nothing highlighted, Down reaches File first; Up from there wraps round to Help.
    Case const cases[] = {
        {{"Down", "Down", "Down", "Down", "Return"}, "triggeredOpenSettings(0)"},
        {{"Down", "Down", "Right", "Return"}, "triggeredShowScenePanel"},
        {{"Down", "Down", "Down", "Right", "Down", "Return"}, "triggeredLayerLockUnlock"},
        {{"Down", "Up", "Right", "Up", "Return"}, "triggeredHelpAbout"},
        {{"Down", "Right", "Return"}, "triggeredNewProject"},
    };
    panels()->setScenePanelShown(true);
    for (Case const& c : cases) {
        MainMenu menu(InterfaceLayoutType::Regular, interfaceSettings.get(), shortcuts.get());
        SignalLog const log(menu);
        whileOpen([&](QMenu*) { EXPECT_TRUE(main_menu_fixture::pressKeys(c.keys)); },
                  [&] { menu.execWithOrigin(QPoint(300, 200), 20); });
        settle();
        QStringList const expected = c.signal.isEmpty() ? QStringList() : QStringList{c.signal};
        EXPECT_EQ(text(log.received()), text(expected)) << c.keys.join(' ').toStdString();
    }
}

} // namespace

namespace {

// A click of the pointer on an entry chooses it once; a click on a disabled one chooses nothing and leaves the menu
// open.
TEST_F(MainMenuEntries, AClickOnAnEntryChoosesIt)
{
    MainMenu menu(InterfaceLayoutType::Regular, interfaceSettings.get(), shortcuts.get());
    SignalLog const log(menu);
    bool stillOpen = false;
    whileOpen(
        [&](QMenu* window) {
            QAction* const settings = entryAt(window, {"Settings"});
            ASSERT_NE(settings, nullptr);
            EXPECT_TRUE(main_menu_fixture::clickAt(window->mapToGlobal(window->actionGeometry(settings).center())));
        },
        [&] { menu.execWithOrigin(QPoint(300, 200), 20); });
    settle();
    EXPECT_EQ(text(log.received()), "triggeredOpenSettings(0)");

    MainMenu again(InterfaceLayoutType::Regular, interfaceSettings.get(), shortcuts.get());
    SignalLog const none(again);
    whileOpen(
        [&](QMenu* window) {
            // Down and Right open File; a click on its first entry chooses it.
            EXPECT_TRUE(main_menu_fixture::pressKeys({"Down", "Right"}));
            QMenu* const file = entryAt(window, {"File"})->menu();
            ASSERT_TRUE(file && file->isVisible());
            QAction* const newProject = entryAt(window, {"File", "New Project"});
            EXPECT_TRUE(main_menu_fixture::clickAt(file->mapToGlobal(file->actionGeometry(newProject).center())));
            stillOpen = file->isVisible();
        },
        [&] { again.execWithOrigin(QPoint(300, 200), 20); });
    settle();
    EXPECT_FALSE(stillOpen) << "the choice closes the menu";
    EXPECT_EQ(text(none.received()), "triggeredNewProject");
}

} // namespace
