#pragma once

// The background-music list panel on a real engine root over a private PipeWire server, with the interface's
// application object, on an X display of its own: the pointer and the keys come through the X server (xdotool),
// what the player plays is recorded from the virtual microphone. At 72 DPI a design point is a pixel.

#include "core/facade/audio.h"
#include "core/facade/audio_player.h"
#include "core/facade/facades.h"
#include "tests/core/facade/audio_player_sounds.h"
#include "tests/support/pulse_stack.h"
#include "tests/ui/file_dialog_answer.h"
#include "tests/ui/interface_engine.h"
#include "tests/ui/legibility.h"
#include "tests/ui/menu_entries.h"
#include "tests/ui/when_ready.h"
#include "tests/ui/x_keys.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/dialogs/warning_dialog.h"
#include "ui/main/main_window.h"
#include "ui/tools/audio/playlist.h"
#include "ui/tools/audio/playlist_item.h"

#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>

namespace audio_playlist_test {

namespace fs = std::filesystem;
using audio_player_sounds::heardFrequency;
using audio_player_sounds::near;
using audio_player_sounds::qpath;
using core::facade::AudioPlayer;
using ui::tools::audio::Playlist;
using ui::tools::audio::PlaylistItem;

inline QString n(int value)
{
    return QString::number(value);
}

// The visible dialog of that type.
template <class Dialog> Dialog* shownDialog()
{
    for (QWidget* const widget : QApplication::allWidgets())
        if (auto* const dialog = qobject_cast<Dialog*>(widget); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

class PlaylistPanelTest : public ::testing::Test, protected test_support::InterfaceEngine
{
protected:
    void SetUp() override
    {
        stack = std::make_unique<test_support::PulseStack>();
        startInterface();
        // The window the warnings show over, beside the list's own.
        dialogHost = ui::main::MainWindow::createDialogHost();
        dialogHost->windowWidget()->setGeometry(500, 40, 700, 600);
        dialogHost->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialogHost->windowWidget()));
        folder = fs::path(capture_test::scratchFolder());
        // What an earlier test of the program left in the store comes back with the engine. Only the player sounds:
        // a microphone a first run put in the mix would hear the speakers.
        for (core::facade::MicrophoneInfo const& microphone : core()->audio().microphones())
            core()->audio().removeMicrophone(microphone.id);
        player().removeAll();
        player().setMuted(false);
        player().setShuffled(false);
        player().setEqualizer(0);
        while (player().looping() != AudioPlayer::Looping::Once)
            player().stepLooping();
        settle(50);
    }

    void TearDown() override
    {
        test_support::runXdotool({"mousemove", "0", "0"});
        host.reset();
        dialogHost.reset();
        settle();
        if (root)
            player().removeAll();
        stopInterface();
        stack.reset();
    }

    AudioPlayer& player() const { return core()->audioPlayer(); }

    // The list alone in a window of its own at a fixed place on the screen.
    Playlist* show(Playlist::BackgroundStyle style = Playlist::LightBackground,
                   core::facade::Facades* facades = nullptr, int width = 320, int height = 260)
    {
        host = std::make_unique<QWidget>();
        host->setGeometry(120, 80, width, height);
        auto* const layout = new QVBoxLayout(host.get());
        layout->setContentsMargins(0, 0, 0, 0);
        auto* const list = new Playlist(facades ? facades : core(), style, host.get());
        layout->addWidget(list);
        layout->addStretch(1);
        host->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(host.get()));
        settle(50);
        return list;
    }

    // Three long tones, so that none ends while a test listens.
    QStringList tones()
    {
        QStringList paths;
        for (double const frequency : {440.0, 660.0, 880.0}) {
            fs::path const path = folder / ("tone-" + std::to_string(int(frequency)) + ".wav");
            if (!fs::exists(path))
                audio_player_sounds::makeTone(path, frequency, 40);
            paths << qpath(path);
        }
        return paths;
    }

    QStringList titles() const
    {
        QStringList shown;
        for (core::facade::AudioPlaylistItem const& item : player().items())
            shown << item.title;
        return shown;
    }

    int idOf(QString const& title) const
    {
        for (core::facade::AudioPlaylistItem const& item : player().items())
            if (item.title == title)
                return item.id;
        return -1;
    }

    // The rows top to bottom as they stand on the screen.
    static QList<PlaylistItem*> rows(Playlist* list)
    {
        QList<PlaylistItem*> found = list->findChildren<PlaylistItem*>();
        std::sort(found.begin(), found.end(), [list](PlaylistItem* a, PlaylistItem* b) {
            return a->mapTo(list, QPoint()).y() < b->mapTo(list, QPoint()).y();
        });
        return found;
    }

    QStringList rowTitles(Playlist* list) const
    {
        QStringList shown;
        for (PlaylistItem* const row : rows(list)) {
            std::optional<core::facade::AudioPlaylistItem> const item = player().item(row->audioId());
            shown << (item ? item->title : QStringLiteral("?"));
        }
        return shown;
    }

    PlaylistItem* rowOf(Playlist* list, QString const& title) const
    {
        for (PlaylistItem* const row : rows(list))
            if (row->audioId() == idOf(title))
                return row;
        return nullptr;
    }

    static QPoint middleOf(QWidget* widget) { return widget->mapToGlobal(widget->rect().center()); }
    static QPoint topOf(QWidget* widget) { return widget->mapToGlobal(QPoint(widget->width() / 2, 3)); }
    static QPoint bottomOf(QWidget* widget)
    {
        return widget->mapToGlobal(QPoint(widget->width() / 2, widget->height() - 3));
    }

    static void doubleClick(QWidget* widget)
    {
        QPoint const at = middleOf(widget);
        ASSERT_TRUE(test_support::runXdotool(
            {"mousemove", n(at.x()), n(at.y()), "sleep", "0.1", "click", "--repeat", "2", "--delay", "80", "1"}));
        settle(50);
    }

    static void clickAt(QPoint at)
    {
        ASSERT_TRUE(test_support::runXdotool({"mousemove", n(at.x()), n(at.y()), "sleep", "0.1", "click", "1"}));
        settle(50);
    }

    static void hover(QWidget* widget)
    {
        QPoint const at = widget->mapToGlobal(QPoint(widget->width() / 3, widget->height() / 2));
        ASSERT_TRUE(test_support::runXdotool(
            {"mousemove", n(at.x() + 1), n(at.y()), "sleep", "0.05", "mousemove", n(at.x()), n(at.y())}));
        settle(50);
    }

    // Press at `from`, move in small steps past the start distance, rest at `to`, release.
    void pointerDrag(QPoint from, QPoint to)
    {
        QStringList arguments{"mousemove", n(from.x()), n(from.y()), "sleep", "0.1", "mousedown", "1"};
        int const steps = 12;
        for (int i = 1; i <= steps; ++i) {
            QPoint const p = from + (to - from) * i / steps + QPoint(i == 1 ? 15 : 0, 0);
            arguments << "mousemove" << n(p.x()) << n(p.y()) << "sleep"
                      << "0.04";
        }
        arguments << "mousemove" << n(to.x() + 1) << n(to.y()) << "sleep"
                  << "0.2"
                  << "mousemove" << n(to.x()) << n(to.y()) << "sleep"
                  << "0.05"
                  << "mouseup"
                  << "1";
        ASSERT_TRUE(test_support::runXdotoolRunningEvents(arguments));
        settle(200);
    }

    // Opens the add menu with a click and takes the entry with the pointer (none for an empty text); `inMenu` sees
    // the open menu first. Returns the entries' texts.
    QStringList chooseFromAddMenu(Playlist* list, QString const& entry, std::function<void(QMenu*)> const& inMenu = {})
    {
        return chooseFromMenu(list->findChild<QWidget*>(QStringLiteral("audioPlaylistAdd")), entry, inMenu);
    }

    // Opens the button's menu with a click and takes the entry as chooseFromAddMenu does.
    QStringList chooseFromMenu(QWidget* button, QString const& entry, std::function<void(QMenu*)> const& inMenu = {})
    {
        QStringList texts;
        test_support::WhenReady const step(
            [] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; },
            [&] {
                auto* const menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                QTest::qWait(150);
                texts = test_support::menuTexts(menu);
                if (inMenu)
                    inMenu(menu);
                // No entry: the menu closes, as when the user clicks beside it.
                if (entry.isEmpty()) {
                    menu->close();
                    return;
                }
                QAction* const action = test_support::menuEntry(menu, entry);
                if (!action) {
                    ADD_FAILURE() << "no entry " << entry.toStdString();
                    menu->close();
                    return;
                }
                QPoint const at = menu->mapToGlobal(menu->actionGeometry(action).center());
                test_support::runXdotool({"mousemove", n(at.x()), n(at.y()), "sleep", "0.15", "click", "1"});
            });
        EXPECT_NE(button, nullptr);
        if (button)
            clickAt(middleOf(button));
        EXPECT_TRUE(step.ran()) << "no menu opened";
        settle(50);
        return texts;
    }

    // Runs the call while answering the warning that comes of it, if any; the warning's title, empty when none came.
    QString warningOf(std::function<void()> const& call)
    {
        QString title;
        test_support::WhenReady const step([] { return shownDialog<ui::dialogs::WarningDialog>() != nullptr; },
                                           [&title] {
                                               auto* const dialog = shownDialog<ui::dialogs::WarningDialog>();
                                               title = dialog->title() + QStringLiteral(": ") + dialog->text();
                                               QTest::qWait(50);
                                               dialog->reject();
                                           });
        call();
        settle();
        return title;
    }

    std::unique_ptr<test_support::PulseStack> stack;
    std::unique_ptr<ui::main::MainWindow> dialogHost;
    std::unique_ptr<QWidget> host;
    fs::path folder;
};

} // namespace audio_playlist_test
