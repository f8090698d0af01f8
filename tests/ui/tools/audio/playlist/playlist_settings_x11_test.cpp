#include "core/facade/objects.h"
#include "libcore/audio/i_core.h"
#include "libcore/audio/sources/i_player.h"
#include "libcore/video/object_controller.h"
#include "tests/support/test_main.h"
#include "tests/ui/themed_widgets.h"
#include "tests/ui/tools/audio/playlist/playlist_fixture.h"
#include "ui/controls/base_button.h"
#include "ui/controls/check_box.h"
#include "ui/controls/plain_text.h"
#include "ui/tools/audio/effect_menu_popup.h"
#include "ui/tools/audio/playlist_settings.h"
#include "ui/tools/audio/sound_effect_selector.h"

#include <QAction>
#include <QFile>
#include <QSettings>

#include <fstream>

VZ_USE_TEST_MAIN(interface_application);

namespace audio_playlist_test {

class PlaylistSettingsTest : public PlaylistPanelTest
{
protected:
    ui::tools::audio::PlaylistSettings* showSettings(core::facade::Facades* facades = nullptr)
    {
        host = std::make_unique<QWidget>();
        host->setGeometry(120, 60, 320, 560);
        auto* const layout = new QVBoxLayout(host.get());
        layout->setContentsMargins(0, 0, 0, 0);
        auto* const panel = new ui::tools::audio::PlaylistSettings(facades ? facades : core(), host.get());
        layout->addWidget(panel);
        host->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(host.get()));
        settle(50);
        return panel;
    }

    ui::controls::BaseButton* button(char const* name) const
    {
        auto* const found = host->findChild<ui::controls::BaseButton*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    void press(char const* name)
    {
        clickAt(middleOf(button(name)));
        settle(50);
    }

    int shown(char const* name) const { return button(name)->activatedStateId(); }

    Playlist* list() const { return host->findChild<Playlist*>(QStringLiteral("audioPlaylistList")); }
};

// The tests that listen to the player, in an entry of their own so that each entry stays well within its time.
class PlaylistSettingsSoundTest : public PlaylistSettingsTest
{
};

// The transport buttons drive the player and show what it does, also when it is driven from elsewhere.
TEST_F(PlaylistSettingsSoundTest, TheTransportDrivesAndFollowsThePlayer)
{
    ASSERT_EQ(player().addFiles(tones()), 3);
    showSettings();
    EXPECT_EQ(host->findChild<ui::controls::PlainText*>("audioPlaylistTitle")->text(),
              QStringLiteral("Audio Playlist"));
    EXPECT_EQ(shown("audioPlaylistPlay"), 0);

    // Play with nothing current starts the first item.
    press("audioPlaylistPlay");
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return shown("audioPlaylistPlay") == 1; }));
    EXPECT_EQ(player().activeItem(), idOf("tone-440"));
    double const first = heardFrequency();
    EXPECT_TRUE(near(first, 440)) << first;
    press("audioPlaylistNext");
    EXPECT_EQ(player().activeItem(), idOf("tone-660"));
    double const second = heardFrequency();
    EXPECT_TRUE(near(second, 660)) << second;
    press("audioPlaylistPrevious");
    EXPECT_EQ(player().activeItem(), idOf("tone-440"));
    press("audioPlaylistPlay");
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return shown("audioPlaylistPlay") == 0; }));
    EXPECT_FALSE(player().isPlaying());
    EXPECT_EQ(heardFrequency(), 0.0);

    // Repeat goes round its three states and back.
    for (auto const expected : {AudioPlayer::Looping::List, AudioPlayer::Looping::Item, AudioPlayer::Looping::Once}) {
        press("audioPlaylistRepeat");
        EXPECT_EQ(player().looping(), expected);
        EXPECT_TRUE(test_support::eventuallyRunningEvents(
            [&] { return shown("audioPlaylistRepeat") == static_cast<int>(expected); }));
    }
    press("audioPlaylistShuffle");
    EXPECT_TRUE(player().isShuffled());
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return shown("audioPlaylistShuffle") == 1; }));

    // Driven from elsewhere (the remote API, a project opened): the buttons follow.
    player().setShuffled(false);
    player().stepLooping();
    player().play();
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] {
        return shown("audioPlaylistShuffle") == 0 && shown("audioPlaylistRepeat") == 1 &&
               shown("audioPlaylistPlay") == 1;
    }));
}

// The menu: open and save through their dialogs, mute as the player stands, delete the list.
TEST_F(PlaylistSettingsTest, TheMenuOpensSavesMutesAndDeletes)
{
    QStringList const paths = tones();
    ASSERT_EQ(player().addFiles(paths), 3);
    showSettings();
    QSettings().setValue(QStringLiteral("ui/open_audio_folder"), qpath(folder));
    ASSERT_TRUE(player().playItem(idOf("tone-880")));

    QStringList const entries = chooseFromMenu(button("audioPlaylistMore"), QStringLiteral("Mute"));
    EXPECT_EQ(entries, (QStringList{"Open Playlist", "Save Playlist", "", "Mute", "", "Delete"}));
    EXPECT_TRUE(player().isMuted());
    EXPECT_EQ(heardFrequency(), 0.0);
    chooseFromMenu(button("audioPlaylistMore"), QStringLiteral("Unmute"));
    EXPECT_FALSE(player().isMuted());
    double const back = heardFrequency();
    EXPECT_TRUE(near(back, 880)) << back;

    test_support::FileDialogAnswer answer;
    {
        auto const typing = test_support::answerFileDialog(QStringLiteral("saved.m3u"), answer);
        chooseFromMenu(button("audioPlaylistMore"), QStringLiteral("Save Playlist"));
    }
    EXPECT_EQ(answer.openedIn, qpath(folder));
    EXPECT_EQ(answer.nameFilters, (QStringList{"Audio Playlist (*.m3u)"}));
    QFile saved(qpath(folder / "saved.m3u"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), player().playlistText());

    ASSERT_TRUE(player().moveItem(idOf("tone-660"), 0));
    {
        auto const typing = test_support::answerFileDialog(QStringLiteral("saved.m3u"), answer);
        chooseFromMenu(button("audioPlaylistMore"), QStringLiteral("Open Playlist"));
    }
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return rows(list()).size() == 3; }));
    EXPECT_EQ(titles(), (QStringList{"tone-440", "tone-660", "tone-880"}));
    EXPECT_EQ(rowTitles(list()), titles());

    // A file that is no plain list is told and changes nothing.
    std::ofstream(folder / "bad.m3u") << "#EXTM3U\nsmb://host/share/a.mp3\n";
    QString warning;
    {
        auto const typing = test_support::answerFileDialog(QStringLiteral("bad.m3u"), answer);
        warning = warningOf([&] { chooseFromMenu(button("audioPlaylistMore"), QStringLiteral("Open Playlist")); });
    }
    EXPECT_TRUE(warning.startsWith(QStringLiteral("The playlist could not be opened"))) << warning.toStdString();
    EXPECT_EQ(titles(), (QStringList{"tone-440", "tone-660", "tone-880"}));

    chooseFromMenu(button("audioPlaylistMore"), QStringLiteral("Delete"));
    EXPECT_TRUE(player().isEmpty());
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return list()->empty(); }));
    EXPECT_EQ(heardFrequency(), 0.0);
}

// The remove menu: both entries disabled while the list is empty; the current item only once one was played while
// the panel was shown.
TEST_F(PlaylistSettingsTest, TheRemoveMenu)
{
    showSettings();
    QList<bool> enabled;
    auto const readEnabled = [&](QMenu* menu) {
        enabled.clear();
        for (QAction* const action : menu->actions())
            enabled << action->isEnabled();
    };
    chooseFromMenu(button("audioPlaylistRemove"), QString(), readEnabled);
    EXPECT_EQ(enabled, (QList<bool>{false, false}));

    // Played before the panel opened: no row is focused.
    host.reset();
    ASSERT_EQ(player().addFiles(tones()), 3);
    ASSERT_TRUE(player().playItem(idOf("tone-660")));
    settle(100);
    showSettings();
    QStringList const entries =
        chooseFromMenu(button("audioPlaylistRemove"), QStringLiteral("Remove Selected"), readEnabled);
    EXPECT_EQ(entries, (QStringList{"Remove All", "Remove Selected"}));
    EXPECT_EQ(enabled, (QList<bool>{true, true}));
    EXPECT_EQ(player().count(), 3);

    doubleClick(rowOf(list(), "tone-880"));
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return rowOf(list(), "tone-880")->isFocusedItem(); }));
    chooseFromMenu(button("audioPlaylistRemove"), QStringLiteral("Remove Selected"));
    EXPECT_EQ(titles(), (QStringList{"tone-440", "tone-660"}));
    chooseFromMenu(button("audioPlaylistRemove"), QStringLiteral("Remove All"));
    EXPECT_TRUE(player().isEmpty());
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return list()->empty(); }));
}

// The back button ends the editing of the player: the selected layer becomes the selection.
TEST_F(PlaylistSettingsTest, TheBackButtonEndsTheEditing)
{
    sceneAt(0);
    collection()->objectController()->selectAudioSource(root->root->audioCore()->player());
    settle(50);
    ASSERT_EQ(core()->objects().selection().kind, core::facade::SelectedKind::AudioPlayer);
    showSettings();
    press("audioPlaylistBack");
    EXPECT_TRUE(test_support::eventuallyRunningEvents(
        [&] { return core()->objects().selection().kind != core::facade::SelectedKind::AudioPlayer; }));
}

// The equaliser rows: the presets by name, "Normal" never offered; a checked row shapes what the virtual microphone
// carries, unchecking leaves it flat, and a preset chosen elsewhere gets a row that the player keeps.
TEST_F(PlaylistSettingsSoundTest, TheEqualiserRowsShapeTheSound)
{
    fs::path const pair = folder / "pair.wav";
    audio_player_sounds::makeTones(pair, {660, 6000}, 40, 0.1);
    ASSERT_EQ(player().addFiles({qpath(pair)}), 1);
    player().setEqualizerRows({1, 17});
    ASSERT_TRUE(player().playItem(player().items().front().id));
    showSettings();
    auto* const selector = host->findChild<ui::tools::audio::SoundEffectSelector*>("audioPlaylistEqualizerRows");
    ASSERT_NE(selector, nullptr);
    EXPECT_EQ(selector->effectList(), (std::list<QString>{"Rock", "Speech"}));
    EXPECT_EQ(selector->selectedEffect(), QString());

    // The menu of a row offers the seventeen presets, without "Normal".
    auto* const firstName = test_support::descendantOfType<ui::controls::BaseButton>(selector->rows().front());
    ASSERT_NE(firstName, nullptr);
    clickAt(middleOf(firstName));
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return selector->openMenu() != nullptr; }));
    QStringList offered;
    for (auto* const entry : selector->openMenu()->findChildren<ui::tools::audio::EffectMenuItem*>())
        offered << entry->text();
    EXPECT_EQ(offered.size(), 17) << offered.join(", ").toStdString();
    EXPECT_FALSE(offered.contains(QStringLiteral("Normal")));
    EXPECT_TRUE(offered.contains(QStringLiteral("Rock")));
    selector->openMenu()->hide();
    settle(50);

    auto balance = [] {
        std::vector<float> const samples = audio_player_sounds::heard(1.0);
        return audio_player_sounds::decibels(audio_player_sounds::toneLevel(samples, 6000) /
                                             audio_player_sounds::toneLevel(samples, 660));
    };
    balance();
    double const flat = balance();
    auto* const rockBox = test_support::descendantOfType<ui::controls::CheckBox>(selector->rows().front());
    ASSERT_NE(rockBox, nullptr);
    clickAt(middleOf(rockBox));
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return selector->selectedEffect() == "Rock"; }));
    EXPECT_EQ(player().equalizer(), 1);
    // Each change is heard once what was mixed before it has passed the capture: the first second after it is let go.
    balance();
    double const rock = balance();
    EXPECT_NEAR(rock - flat, 15.0, 3.0);
    clickAt(middleOf(rockBox));
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return player().equalizer() == 0; }));
    balance();
    EXPECT_NEAR(balance(), flat, 3.0);

    player().setEqualizer(5);
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return selector->selectedEffect() == "Dance"; }));
    EXPECT_EQ(selector->effectList(), (std::list<QString>{"Rock", "Speech", "Dance"}));
    EXPECT_EQ(player().equalizerRows(), (QVector<int>{1, 17, 5}));
}

// A stored row of type 0, which has no name, shows empty and is passed back as 0.
TEST_F(PlaylistSettingsTest, AStoredRowWithoutANameIsKept)
{
    player().setEqualizerRows({0, 2});
    showSettings();
    auto* const selector = host->findChild<ui::tools::audio::SoundEffectSelector*>("audioPlaylistEqualizerRows");
    ASSERT_NE(selector, nullptr);
    EXPECT_EQ(selector->effectList(), (std::list<QString>{"", "Rap"}));
    player().setEqualizer(3);
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return selector->selectedEffect() == "Grunge"; }));
    EXPECT_EQ(player().equalizerRows(), (QVector<int>{0, 2, 3}));
}

// Built alone, the panel shows its controls and drives nothing.
TEST_F(PlaylistSettingsTest, WithoutFacadesNothingIsDriven)
{
    ASSERT_EQ(player().addFiles(tones()), 3);
    host = std::make_unique<QWidget>();
    auto* const panel = new ui::tools::audio::PlaylistSettings(nullptr, host.get());
    host->resize(320, 480);
    host->show();
    settle(20);
    for (char const* name : {"audioPlaylistPlay", "audioPlaylistNext", "audioPlaylistRepeat", "audioPlaylistShuffle"})
        QMetaObject::invokeMethod(button(name), "clicked", Q_ARG(Qt::KeyboardModifiers, Qt::NoModifier));
    settle(20);
    EXPECT_FALSE(player().isPlaying());
    EXPECT_EQ(player().looping(), AudioPlayer::Looping::Once);
    EXPECT_TRUE(panel->findChild<Playlist*>()->empty());
}

} // namespace audio_playlist_test
