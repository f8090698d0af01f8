#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"
#include "tests/ui/language_change.h"
#include "tests/ui/tools/player_settings/player_settings_fixture.h"
#include "ui/dialogs/playlist_settings_dialog.h"
#include "ui/dialogs/warning_dialog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

VZ_USE_TEST_MAIN(interface_application);

namespace player_settings_test {

namespace {

using playlist_menu_test::answerFileDialog;
using playlist_menu_test::FileDialogAnswer;
using playlist_menu_test::shownDialog;

} // namespace

// The switch turns a layer of one source into a playlist layer: the transport row, the item list and the header's
// settings and menu buttons show and the section opens. Turned off, the layer is one of one source again and all of
// it goes, the header buttons included.
TEST_F(PlayerSettingsTest, TheSwitchMakesTheLayerAPlaylistLayerAndBack)
{
    int const id = addLayer(false);
    select(id);
    showPanel();
    ASSERT_NE(contentSwitch(), nullptr);
    EXPECT_FALSE(contentSwitch()->isChecked());
    EXPECT_EQ(controlPanel(), nullptr);

    click(contentSwitch());
    EXPECT_TRUE(layerOfId(id)->isPlaylist());
    EXPECT_TRUE(contentSwitch()->isChecked());
    ASSERT_NE(controlPanel(), nullptr);
    ASSERT_NE(itemList(), nullptr);
    EXPECT_EQ(itemList()->layerId(), id);
    EXPECT_NE(button("playerSettingsButton"), nullptr);
    EXPECT_NE(button("playerMoreButton"), nullptr);
    settle(400);
    EXPECT_TRUE(body()->isRolledOut()) << "the section opens when the layer becomes a playlist layer";
    EXPECT_TRUE(controlPanel()->isVisible());

    click(contentSwitch());
    EXPECT_FALSE(layerOfId(id)->isPlaylist());
    EXPECT_FALSE(contentSwitch()->isChecked());
    EXPECT_EQ(controlPanel(), nullptr);
    EXPECT_EQ(itemList(), nullptr);
    EXPECT_EQ(button("playerSettingsButton"), nullptr);
    EXPECT_EQ(button("playerMoreButton"), nullptr);
}

// The layer's mode changed elsewhere (a layer row's button) shows here too.
TEST_F(PlayerSettingsTest, TheSectionFollowsTheLayersModeChangedElsewhere)
{
    int const id = addLayer(false);
    select(id);
    showPanel();
    ASSERT_TRUE(core()->layers().setAsPlaylist(id, true));
    settle(50);
    EXPECT_TRUE(contentSwitch()->isChecked());
    ASSERT_NE(controlPanel(), nullptr);
    ASSERT_TRUE(core()->layers().setAsPlaylist(id, false));
    settle(50);
    EXPECT_FALSE(contentSwitch()->isChecked());
    EXPECT_EQ(controlPanel(), nullptr);
}

// With no layer to work on (nothing selected and no active layer in the live scene) the section shows no playlist
// and its switch is off; the switch and the header then change nothing, until a layer is selected.
TEST_F(PlayerSettingsTest, WithoutALayerToWorkOnNothingShowsAndTheSwitchStaysOff)
{
    int const id = addLayer(true, 2);
    core::video::box::IBox* const live = collection()->boxByID(collection()->liveBoxID());
    ASSERT_NE(live, nullptr);
    collection()->objectController()->selectLayer(nullptr);
    live->setActiveLayer(nullptr);
    ASSERT_EQ(core()->layers().selectedLayer(), 0);
    QList<core::facade::LayerInfo> const before = core()->layers().layers(live->id());
    showPanel();
    EXPECT_EQ(controlPanel(), nullptr);
    EXPECT_FALSE(contentSwitch()->isChecked());

    click(contentSwitch());
    EXPECT_FALSE(contentSwitch()->isChecked());
    EXPECT_EQ(controlPanel(), nullptr);
    click(section()->findChild<ui::controls::BaseButton*>(QStringLiteral("toolExpanderHeader")));
    EXPECT_EQ(controlPanel(), nullptr);
    QList<core::facade::LayerInfo> const after = core()->layers().layers(live->id());
    ASSERT_EQ(after.size(), before.size());
    for (int i = 0; i < after.size(); ++i)
        EXPECT_EQ(after.at(i).playlist, before.at(i).playlist) << "no layer turned into another kind";

    select(id);
    ASSERT_NE(itemList(), nullptr);
    EXPECT_EQ(itemList()->layerId(), id);
    EXPECT_TRUE(contentSwitch()->isChecked());
}

// A playlist layer removed while the section shows it: the section follows the layer worked on next, here one of
// one source, and shows no playlist.
TEST_F(PlayerSettingsTest, ARemovedLayerLeavesTheSection)
{
    int const removed = addLayer(true, 2);
    select(removed);
    showPanel();
    ASSERT_NE(controlPanel(), nullptr);
    ASSERT_TRUE(core()->layers().removeLayer(removed));
    settle(100);
    EXPECT_NE(core()->layers().selectedLayer(), removed);
    EXPECT_EQ(controlPanel(), nullptr);
    EXPECT_EQ(button("playerMoreButton"), nullptr);
    EXPECT_FALSE(contentSwitch()->isChecked());
}

// A panel without facades shows nothing and drives nothing.
TEST_F(PlayerSettingsTest, WithoutFacadesThereIsNoPlaylist)
{
    int const id = addLayer(false);
    select(id);
    showPanel(nullptr);
    click(contentSwitch());
    EXPECT_FALSE(contentSwitch()->isChecked());
    EXPECT_EQ(controlPanel(), nullptr);
    EXPECT_FALSE(layerOfId(id)->isPlaylist());
}

// Selecting a second playlist layer refills the list with its items and binds the transport row to its player,
// folded; a layer of one source selected next removes the content and turns the switch off.
TEST_F(PlayerSettingsTest, AnotherLayerSelectedRebindsTheSectionFolded)
{
    int const first = addLayer(true, 2);
    int const second = addLayer(true, 3);
    int const single = addLayer(false);
    select(first);
    showPanel();
    ASSERT_NE(itemList(), nullptr);
    EXPECT_EQ(itemList()->layerId(), first);

    select(second);
    settle(400);
    ASSERT_NE(itemList(), nullptr);
    EXPECT_EQ(itemList()->layerId(), second);
    EXPECT_TRUE(contentSwitch()->isChecked());
    EXPECT_TRUE(body()->isRolledIn()) << "refilled, not opened";
    // The header opens it, and the row drives the second layer.
    click(section()->findChild<ui::controls::BaseButton*>(QStringLiteral("toolExpanderHeader")));
    settle(400);
    ASSERT_TRUE(body()->isRolledOut());
    int const firstBefore = activeItem(first);
    click(button("playerNext"));
    EXPECT_EQ(activeItem(second), itemIds(second)[1]);
    EXPECT_EQ(activeItem(first), firstBefore);

    select(single);
    EXPECT_EQ(controlPanel(), nullptr);
    EXPECT_FALSE(contentSwitch()->isChecked());
}

// Next and previous step through the items in the player's order, round at both ends.
TEST_F(PlayerSettingsTest, NextAndPreviousStepThroughTheItems)
{
    int const id = addLayer(true, 3);
    select(id);
    showPanel();
    std::vector<int> const ids = itemIds(id);
    ASSERT_EQ(activeItem(id), ids[0]);
    struct Step
    {
        char const* button;
        int item;
    };
    for (Step const& step : {Step{"playerNext", 1}, Step{"playerNext", 2}, Step{"playerNext", 0},
                             Step{"playerPrevious", 2}, Step{"playerPrevious", 1}}) {
        click(button(step.button));
        EXPECT_EQ(activeItem(id), ids[std::size_t(step.item)]) << step.button << " to " << step.item;
    }
}

// Each press of repeat walks the player from no repeat to the list, to the item and back, the icon through its
// states 1, 2 and 0, and the tool tip names what the next press selects. A mode changed elsewhere shows as well.
TEST_F(PlayerSettingsTest, RepeatWalksThroughItsThreeModes)
{
    int const id = addLayer(true, 2);
    select(id);
    showPanel();
    FlatButton* const repeat = button("playerRepeat");
    ASSERT_NE(repeat, nullptr);
    ASSERT_EQ(core()->layers().loopingMode(id).value_or(-1), 0);
    EXPECT_EQ(repeat->activatedStateId(), 0);
    EXPECT_EQ(toolTipOf(repeat), "Repeat");
    struct Press
    {
        int mode;
        char const* toolTip;
    };
    for (Press const& press : {Press{1, "Item Repeat"}, Press{2, "Don't repeat"}, Press{0, "Repeat"}}) {
        click(repeat);
        EXPECT_EQ(core()->layers().loopingMode(id).value_or(-1), press.mode);
        EXPECT_EQ(repeat->activatedStateId(), press.mode);
        EXPECT_EQ(toolTipOf(repeat), press.toolTip) << press.mode;
    }
    ASSERT_TRUE(core()->layers().stepLoopingMode(id));
    settle(50);
    EXPECT_EQ(repeat->activatedStateId(), 1);
    EXPECT_EQ(toolTipOf(repeat), "Item Repeat");
}

// A change of the interface language gives the section's title and the repeat tool tip of the mode in force in the
// new language.
TEST_F(PlayerSettingsTest, ALanguageChangeRetranslatesTheTitleAndTheRepeatToolTip)
{
    int const id = addLayer(true, 2);
    select(id);
    showPanel();
    click(button("playerRepeat"));
    test_support::TextsTranslator translator(
        {{"Mix|Playlist", "Liste"}, {"VideoPlaylist|Item Repeat", "Element wiederholen"}});
    QCoreApplication::installTranslator(&translator);
    test_support::changeLanguage();
    settle();
    EXPECT_EQ(section()->getTitle(), "Liste");
    EXPECT_EQ(toolTipOf(button("playerRepeat")), "Element wiederholen");
    QCoreApplication::removeTranslator(&translator);
    test_support::changeLanguage();
    settle();
    EXPECT_EQ(section()->getTitle(), "Playlist");
    EXPECT_EQ(toolTipOf(button("playerRepeat")), "Item Repeat");
}

// Play and pause, and shuffle, drive the player and follow it when it is changed elsewhere.
TEST_F(PlayerSettingsTest, PlayPauseAndShuffleFollowThePlayer)
{
    int const id = addLayer(true, 3);
    select(id);
    ASSERT_TRUE(core()->layers().play(id));
    settle(50);
    showPanel();
    FlatButton* const play = button("playerPlayPause");
    FlatButton* const shuffle = button("playerShuffle");
    EXPECT_EQ(play->activatedStateId(), 1) << "playing";
    ASSERT_TRUE(core()->layers().pause(id));
    settle(50);
    EXPECT_EQ(play->activatedStateId(), 0) << "paused elsewhere";
    click(play);
    EXPECT_FALSE(core()->layers().layer(id)->paused);
    EXPECT_EQ(play->activatedStateId(), 1);
    click(play);
    EXPECT_TRUE(core()->layers().layer(id)->paused);
    EXPECT_EQ(play->activatedStateId(), 0);

    EXPECT_EQ(shuffle->activatedStateId(), 0);
    click(shuffle);
    EXPECT_TRUE(core()->layers().isShuffled(id));
    EXPECT_EQ(shuffle->activatedStateId(), 1);
    ASSERT_TRUE(core()->layers().setShuffled(id, false));
    settle(50);
    EXPECT_EQ(shuffle->activatedStateId(), 0);
}

// The settings button and the menu's "Playlist Settings" open the same modal dialog, and both light the button
// while it is open. The menu opens with its right edge on the button's and its top level with the button's top.
TEST_F(PlayerSettingsTest, TheSettingsButtonAndTheMenuOpenThePlaylistSettings)
{
    int const id = addLayer(true, 2);
    select(id);
    showPanel();
    FlatButton* const settings = button("playerSettingsButton");
    FlatButton* const more = button("playerMoreButton");
    ASSERT_NE(settings, nullptr);
    ASSERT_NE(more, nullptr);

    int litWhileOpen = -1;
    auto const closeDialog = [&] {
        return std::make_unique<WhenReady>([] { return shownDialog<ui::dialogs::PlaylistSettingsDialog>() != nullptr; },
                                           [&] {
                                               QTest::qWait(100);
                                               litWhileOpen = settings->activatedStateId();
                                               shownDialog<ui::dialogs::PlaylistSettingsDialog>()->reject();
                                           });
    };
    {
        auto const watch = closeDialog();
        click(settings);
        settle(100);
        EXPECT_TRUE(watch->ran()) << "no dialog from the button";
    }
    EXPECT_EQ(litWhileOpen, 1);
    EXPECT_EQ(settings->activatedStateId(), 0);

    litWhileOpen = -1;
    QRect menuRect;
    QStringList entries;
    {
        auto const watch = closeDialog();
        WhenReady const menuStep([] { return test_support::openMenu() != nullptr; },
                                 [&] {
                                     QMenu* const menu = test_support::openMenu();
                                     EXPECT_TRUE(QTest::qWaitForWindowExposed(menu));
                                     QTest::qWait(60);
                                     menuRect = QRect(menu->mapToGlobal(QPoint()), menu->size());
                                     for (QAction* const action : menu->actions())
                                         entries << (action->isSeparator() ? QStringLiteral("-") : action->text());
                                     chooseByKeys(menu, QStringLiteral("Playlist Settings"));
                                 });
        click(more);
        settle(300);
        EXPECT_TRUE(menuStep.ran()) << "no menu";
        EXPECT_TRUE(watch->ran()) << "no dialog from the menu";
    }
    EXPECT_EQ(entries, (QStringList{"Open Playlist", "Save Playlist", "-", "Playlist Settings"}));
    EXPECT_EQ(litWhileOpen, 1);
    QRect const moreRect(more->mapToGlobal(QPoint()), more->size());
    // The menu's window, its shadow included.
    EXPECT_NEAR(menuRect.right(), moreRect.right(), 2) << "right-aligned with the button";
    EXPECT_NEAR(menuRect.top(), moreRect.top(), 2) << "level with the button's top";
}

// The menu's "Save Playlist" writes the playlist file and "Open Playlist" brings the items back into a playlist
// emptied meanwhile.
TEST_F(PlayerSettingsTest, APlaylistFileSavedFromTheMenuOpensBack)
{
    int const id = addLayer(true, 3);
    select(id);
    showPanel();
    test_support::TempFolder folder;
    QString const path = QString::fromStdString(folder.str()) + QStringLiteral("/show.mpl4");
    auto const names = [&] {
        QStringList list;
        for (core::facade::PlaylistItem const& item : core()->layers().playlist(id))
            list << item.name;
        return list;
    };
    QStringList const before = names();
    ASSERT_EQ(before.size(), 3);

    auto const choose = [&](QString const& entry, QString const& file) {
        FileDialogAnswer answer;
        auto const dialogStep = answerFileDialog(file, answer);
        WhenReady const menuStep([] { return test_support::openMenu() != nullptr; },
                                 [&] { chooseByKeys(test_support::openMenu(), entry); });
        click(button("playerMoreButton"));
        settle(300);
        EXPECT_TRUE(answer.answered) << entry.toStdString();
    };
    choose(QStringLiteral("Save Playlist"), path);
    ASSERT_GT(QFileInfo(path).size(), 0);

    ASSERT_TRUE(core()->layers().clearPlaylist(id));
    settle(50);
    ASSERT_TRUE(names().isEmpty());
    QWidget* const content = panel->findChild<QWidget*>(QStringLiteral("playerSettingsContent"));
    ASSERT_NE(content, nullptr);
    int const emptyHeight = body()->height();
    choose(QStringLiteral("Open Playlist"), path);
    EXPECT_EQ(names(), before);
    // The open section grows with the list, which it shows whole.
    settle(300);
    EXPECT_GT(body()->height(), emptyHeight);
    EXPECT_EQ(body()->height(), content->height());
}

// A playlist file that is damaged or claims a huge count is refused whole from the menu: the playlist keeps its
// items and the user is warned.
TEST_F(PlayerSettingsTest, AHostilePlaylistFileChangesNothingAndWarns)
{
    int const id = addLayer(true, 2);
    select(id);
    showPanel();
    test_support::TempFolder folder;
    QString const good = QString::fromStdString(folder.str()) + QStringLiteral("/good.mpl4");
    std::optional<QByteArray> const bytes = core()->layers().playlistFile(id);
    ASSERT_TRUE(bytes);
    auto const names = [&] {
        QStringList list;
        for (core::facade::PlaylistItem const& item : core()->layers().playlist(id))
            list << item.name;
        return list;
    };
    QStringList const before = names();

    struct Hostile
    {
        char const* name;
        QByteArray content;
    };
    for (Hostile const& hostile : {Hostile{"truncated", bytes->left(bytes->size() - 5)},
                                   Hostile{"huge_count", QByteArray::fromHex("02000000117fffffff")},
                                   Hostile{"binary", QByteArray(4096, '\xff')}}) {
        QString const path = QString::fromStdString(folder.str()) + QLatin1Char('/') + hostile.name + ".mpl4";
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(hostile.content);
        out.close();
        FileDialogAnswer answer;
        QString warning;
        auto const dialogStep = answerFileDialog(path, answer);
        WhenReady const menuStep([] { return test_support::openMenu() != nullptr; },
                                 [&] { chooseByKeys(test_support::openMenu(), QStringLiteral("Open Playlist")); });
        WhenReady const warningStep([] { return shownDialog<ui::dialogs::WarningDialog>() != nullptr; },
                                    [&] {
                                        auto* const dialog = shownDialog<ui::dialogs::WarningDialog>();
                                        warning = dialog->title();
                                        QTest::qWait(50);
                                        dialog->reject();
                                    });
        click(button("playerMoreButton"));
        settle(500);
        EXPECT_TRUE(answer.answered) << hostile.name;
        EXPECT_EQ(warning, "The playlist could not be opened") << hostile.name;
        EXPECT_EQ(names(), before) << hostile.name;
        EXPECT_TRUE(layerOfId(id)->isPlaylist()) << hostile.name;
    }
}

} // namespace player_settings_test
