#pragma once

// The playlist item menu and the playlist files on a real engine root, with the interface's application object and
// a main window that hosts the dialogs, on an X display of their own: menus chosen with the keys, file dialogs
// filled by typing through the X server as a person fills them.

#include "core/facade/layers.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/player/player.h"
#include "libcore/video/player/playlist.h"
#include "tests/support/eventually.h"
#include "tests/ui/file_dialog_answer.h"
#include "tests/ui/interface_engine.h"
#include "tests/ui/menu_entries.h"
#include "tests/ui/menu_keys.h"
#include "tests/ui/when_ready.h"
#include "tests/ui/x_keys.h"
#include "ui/common/dialog_widget.h"
#include "ui/main/main_window.h"
#include "ui/video/playlist/menu.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace playlist_menu_test {

using LayerPtr = QSharedPointer<core::video::layer::ILayer>;
using PlaylistPtr = QSharedPointer<core::video::player::PlayList>;

using test_support::openMenu;
using test_support::selectByKeys;
using test_support::WhenReady;

// The visible dialog of that type, wherever the main window put it.
template <class Dialog> Dialog* shownDialog()
{
    for (QWidget* const widget : QApplication::allWidgets())
        if (auto* const dialog = qobject_cast<Dialog*>(widget); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

using test_support::answerFileDialog;
using test_support::FileDialogAnswer;
using test_support::openFileDialog;

class PlaylistMenuTest : public ::testing::Test, protected test_support::InterfaceEngine
{
protected:
    void SetUp() override
    {
        startInterface();
        host = ui::main::MainWindow::createDialogHost();
        host->windowWidget()->setGeometry(40, 40, 900, 700);
        host->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host->windowWidget()));
        settle();
    }

    void TearDown() override
    {
        if (QWidget* const left = QApplication::activePopupWidget())
            left->close();
        host.reset();
        stopInterface();
    }

    // The first layer of the scene in the slot, made when it has none.
    LayerPtr layerOf(std::size_t index) const
    {
        core::video::box::IBox* const scene = sceneAt(index);
        if (!scene)
            return nullptr;
        auto const layers = scene->layers();
        return layers.empty() || !layers.front() ? scene->createLayer() : layers.front();
    }

    static PlaylistPtr playlistOf(LayerPtr const& layer) { return layer->player()->playlist(); }

    // The layers facade's ID of the layer: the facade lists a scene's layers in the scene's own order.
    int layerIdOf(LayerPtr const& layer) const
    {
        for (int const id : collection()->allBoxIDs()) {
            core::video::box::IBox* const box = id >= 0 ? collection()->boxByID(id) : nullptr;
            int const at = box && layer ? box->layers().indexOf(layer) : -1;
            if (at >= 0)
                return core()->layers().order(id).value(at, 0);
        }
        return 0;
    }

    // The layer's ID and the playlist's item ID of the first layer, in scene and then layer order, that lists this
    // very descriptor; 0 and -1 for one no playlist lists.
    struct ItemName
    {
        int layerId = 0;
        int itemId = -1;
    };
    ItemName nameOf(QSharedPointer<core::video::source::info::Info> const& item) const
    {
        for (int const id : collection()->allBoxIDs()) {
            core::video::box::IBox* const box = id >= 0 ? collection()->boxByID(id) : nullptr;
            if (!box)
                continue;
            for (LayerPtr const& layer : box->layers())
                for (int const itemId : playlistOf(layer)->orderedIdentifiers())
                    if (playlistOf(layer)->item(itemId) == item)
                        return {layerIdOf(layer), itemId};
        }
        return {};
    }

    // Shows the item's menu at the point and returns once it has closed.
    void execMenu(QSharedPointer<core::video::source::info::Info> const& item, QPoint const& point) const
    {
        ItemName const named = nameOf(item);
        ui::video::playlist::Menu(core(), named.layerId, named.itemId, host->windowWidget()).exec(point);
    }

    // Runs `check` on the open menu inside the menu's own loop, then closes what is still open with Escape;
    // `open` opens the menu and returns when it has closed. False when no menu opened.
    static bool whileOpen(std::function<void(QMenu*)> const& check, std::function<void()> const& open)
    {
        bool checked = false;
        WhenReady const when([] { return openMenu() != nullptr; },
                             [&] {
                                 QMenu* const menu = openMenu();
                                 EXPECT_TRUE(QTest::qWaitForWindowExposed(menu));
                                 QTest::qWait(60);
                                 check(menu);
                                 checked = true;
                                 for (int i = 0; i < 4 && openMenu(); ++i)
                                     QTest::keyClick(openMenu(), Qt::Key_Escape);
                             });
        open();
        return checked;
    }

    // Opens the submenu behind the entry with the arrow key; the submenu's window, or null.
    static QMenu* openSubmenu(QMenu* menu, QString const& text)
    {
        if (!selectByKeys(menu, text))
            return nullptr;
        QTest::keyClick(menu, Qt::Key_Right);
        QTest::qWait(60);
        QMenu* const submenu = openMenu();
        return submenu != menu ? submenu : nullptr;
    }

    static void chooseByKeys(QMenu* menu, QString const& text)
    {
        ASSERT_TRUE(selectByKeys(menu, text)) << text.toStdString();
        QTest::keyClick(menu, Qt::Key_Return);
    }

    std::unique_ptr<ui::main::MainWindow> host;
};

} // namespace playlist_menu_test
