#pragma once

// The scene strip's tests on a real engine root (test_support::Root) and a real interface application object for
// the theme and the icons, with a stand-in tile for the menus: a plain widget whose slot, scene and highlighted
// layer the test reads back.

#include "core/facade/layers.h"
#include "core/facade/scenes.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/player/player.h"
#include "libcore/video/player/playlist.h"
#include "libcore/video/source/info/blank_info.h"
#include "tests/support/eventually.h"
#include "tests/support/test_files.h"
#include "tests/ui/interface_engine.h"
#include "tests/ui/menu_entries.h"
#include "tests/ui/video/sound_layer.h"
#include "ui/controls/menu/menu.h"
#include "ui/video/box_menus.h"
#include "tests/support/ui_services.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <vector>

// Texts in failure messages as text.
inline void PrintTo(QString const& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace strip_fixture {

using LayerPtr = QSharedPointer<core::video::layer::ILayer>;

class StripTest : public ::testing::Test, protected test_support::InterfaceEngine
{
protected:
    // The tests of a program share its store: every test starts from the live scene alone, with its default
    // layers. The scenes go last first: each removal then leaves the others in their slots, where removing the
    // first would move every scene after it down a slot, and write each of them again.
    void SetUp() override
    {
        startInterface();
        std::vector<int> const ids = collection()->allBoxIDs();
        for (auto id = ids.rbegin(); id != ids.rend(); ++id) {
            if (*id >= 0)
                collection()->removeBoxByID(*id);
        }
        settle();
    }

    // The scene in the slot, made when missing.
    core::video::box::IBox* sceneAt(int slot) const
    {
        if (collection()->idAtIndex(std::size_t(slot)) < 0)
            collection()->createBoxAtIndex(std::size_t(slot));
        return collection()->boxAtIndex(std::size_t(slot));
    }

    // A layer whose playlist holds two movies: a player with more than one item counts as having sound by
    // what its items may carry, before any of them is opened.
    static LayerPtr addSoundLayer(core::video::box::IBox* box) { return test_support::addSoundLayer(box); }

    static LayerPtr addSilentLayer(core::video::box::IBox* box)
    {
        LayerPtr const layer = box->createLayer();
        layer->player()->playlist()->pushSource(
            QSharedPointer<core::video::source::info::BlankInfo>::create(QColor(Qt::darkCyan)));
        return layer;
    }

    // The menus name layers by the layers' facade's IDs, which list a scene's layers in the scene's own order.
    int idOfLayer(LayerPtr const& layer) const
    {
        for (int const id : collection()->allBoxIDs()) {
            core::video::box::IBox* const box = id >= 0 ? collection()->boxByID(id) : nullptr;
            int const at = box ? box->layers().indexOf(layer) : -1;
            if (layer && at >= 0)
                return core()->layers().order(id).value(at, 0);
        }
        return 0;
    }
    LayerPtr layerOfID(int layerId) const
    {
        for (int const id : collection()->allBoxIDs()) {
            core::video::box::IBox* const box = id >= 0 ? collection()->boxByID(id) : nullptr;
            int const at = box && layerId ? core()->layers().order(id).indexOf(layerId) : -1;
            if (at >= 0)
                return box->layers().value(at);
        }
        return {};
    }

    // The tile the menus belong to: a shown widget of the slot; the layer under every point is `under`.
    ui::video::BoxMenus& menusFor(int slot)
    {
        // Menus are children of their tile: earlier tiles stay until the test ends.
        owners.push_back(std::make_unique<QWidget>());
        owner = owners.back().get();
        owner->resize(213, 110);
        owner->setFocusPolicy(Qt::ClickFocus);
        ui::video::BoxMenuHost host;
        host.owner = owner;
        host.core = core();
        host.index = [slot] { return slot; };
        host.previewRect = [this] { return owner->rect(); };
        host.setFocusedLayer = [this](int layerId) { focusedLayers.push_back(layerOfID(layerId)); };
        host.layerUnderPoint = [this](QPoint const&) { return idOfLayer(under); };
        host.rebind = [this] { ++rebinds; };
        host.services = test_support::uiServices();
        menus.push_back(std::make_unique<ui::video::BoxMenus>(host));
        return *menus.back();
    }

    void TearDown() override
    {
        menus.clear();
        owners.clear();
        // Layers held past the engine would outlive what they need.
        focusedLayers.clear();
        under.reset();
        stopInterface();
    }

    // The entries' texts, an empty text for a separator.
    static QStringList texts(QWidget* window) { return test_support::menuTexts(window); }
    static QStringList texts(ui::controls::menu::Menu const* menu) { return texts(menu->qMenu()); }

    static QAction* entry(QWidget* window, QString const& text) { return test_support::menuEntry(window, text); }

    // Runs `check` inside the menu's own loop once the pop-up shows, then closes it with Escape unless the check
    // closed it; `open` opens the menu and returns when it has closed.
    static bool whileOpen(std::function<void(QMenu*)> const& check, std::function<void()> const& open)
    {
        bool ran = false;
        QTimer::singleShot(50, [&] {
            auto* const window = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            EXPECT_NE(window, nullptr) << "no menu opened";
            if (window) {
                EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
                QTest::qWait(50);
                check(window);
                if (window->isVisible())
                    QTest::keyClick(window, Qt::Key_Escape);
            }
            ran = true;
        });
        open();
        // A menu that never opened leaves the timer behind; let it run now.
        for (int i = 0; i < 20 && !ran; ++i)
            QTest::qWait(10);
        return ran;
    }

    // Moves the keyboard selection down to the entry with the text and takes it with Return.
    static void chooseByKeys(QMenu* window, QString const& text)
    {
        for (int step = 0; step < window->actions().size() + 1; ++step) {
            QTest::keyClick(window, Qt::Key_Down);
            if (window->activeAction() && window->activeAction()->text() == text)
                break;
        }
        ASSERT_NE(window->activeAction(), nullptr);
        ASSERT_EQ(window->activeAction()->text(), text);
        QTest::keyClick(window, Qt::Key_Return);
    }

    std::vector<std::unique_ptr<QWidget>> owners;
    QWidget* owner = nullptr;
    std::vector<std::unique_ptr<ui::video::BoxMenus>> menus;
    std::vector<LayerPtr> focusedLayers;
    LayerPtr under;
    int rebinds = 0;
};

} // namespace strip_fixture
