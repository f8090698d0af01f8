#pragma once

// The preset header, its layout strip and the create-source builder on a real engine root and a real interface
// application object (theme, icons, the settings store in the test's fresh home folder). Every test starts from the
// live scene alone, with one empty layer.

#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/player/player.h"
#include "libcore/video/player/playlist.h"
#include "libcore/video/source/info/blank_info.h"
#include "libcore/video/source/source.h"
#include "tests/support/eventually.h"
#include "tests/support/pointer.h"
#include "tests/ui/interface_engine.h"
#include "tests/ui/menu_keys.h"
#include "tests/ui/x_keys.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace header_fixture {

using LayerPtr = QSharedPointer<core::video::layer::ILayer>;

class HeaderTest : public ::testing::Test, protected test_support::InterfaceEngine
{
protected:
    // Tests that look at the composed picture ask for the rendering of a shown main window.
    virtual Rendering rendering() const { return Rendering::Idle; }

    void SetUp() override
    {
        startInterface(rendering());
        for (int const id : collection()->allBoxIDs()) {
            if (id >= 0 && id != collection()->liveBoxID())
                collection()->removeBoxByID(id);
        }
        collection()->editBoxWithID(collection()->liveBoxID());
        live()->clear();
        settle();
    }

    void TearDown() override
    {
        test_support::moveCursorAway();
        QWidget* popup = QApplication::activePopupWidget();
        for (int i = 0; popup && i < 10; ++i, popup = QApplication::activePopupWidget())
            popup->close();
        settle();
        stopInterface();
    }

    core::video::box::IBox* live() const { return collection()->boxByID(collection()->liveBoxID()); }

    // The scene in the slot, made when missing with those before it: the slots stay without gaps.
    core::video::box::IBox* sceneAt(int slot) const
    {
        for (int i = 0; i <= slot; ++i) {
            if (collection()->idAtIndex(std::size_t(i)) < 0)
                collection()->createBoxAtIndex(std::size_t(i));
        }
        return collection()->boxAtIndex(std::size_t(slot));
    }

    // Exactly that many layers in the free layout.
    static void setFreeLayers(core::video::box::IBox* box, int count)
    {
        ASSERT_TRUE(box->setPipMode(core::video::pip::FreePip));
        while (box->layerCount() > count) {
            int const before = box->layerCount();
            box->removeLayer(box->layers().back());
            ASSERT_LT(box->layerCount(), before) << "the scene keeps its last layers";
        }
        while (box->layerCount() < count)
            ASSERT_TRUE(box->createLayer());
    }

    static QSharedPointer<core::video::player::PlayList> playlistOf(LayerPtr const& layer)
    {
        return layer->player()->playlist();
    }

    static void putColour(LayerPtr const& layer, QColor const& colour)
    {
        playlistOf(layer)->clear();
        playlistOf(layer)->pushSource(QSharedPointer<core::video::source::info::BlankInfo>::create(colour));
    }

    // Runs the step once a menu has opened: the modal menu call that follows it returns only once the menu closed.
    // A menu that never opens fails the test and the step is skipped.
    static void whenMenuOpens(std::function<void(QMenu*)> step)
    {
        auto* const timer = new QTimer();
        auto const started = std::make_shared<QElapsedTimer>();
        started->start();
        timer->setInterval(20);
        QObject::connect(timer, &QTimer::timeout, timer, [timer, started, step] {
            auto* const menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (menu && menu->isVisible()) {
                timer->stop();
                timer->deleteLater();
                QTest::qWait(50);
                QPointer<QMenu> const guard(menu);
                step(menu);
                // A menu that the step should have closed must not hold the test up.
                QTimer::singleShot(8000, [guard] {
                    if (guard && guard->isVisible()) {
                        ADD_FAILURE() << "the menu stayed open";
                        guard->close();
                    }
                });
                return;
            }
            if (started->elapsed() > 5000) {
                ADD_FAILURE() << "no menu opened";
                timer->stop();
                timer->deleteLater();
            }
        });
        timer->start();
    }

    // Whether a menu opened while `act` and the queued work it set off ran; a menu that opens is closed at once, so
    // that its modal call returns.
    static bool menuOpenedBy(std::function<void()> const& act)
    {
        return test_support::popupOpenedWhile([&act] {
            act();
            InterfaceEngine::settle();
            InterfaceEngine::settle();
        });
    }

    // The entry with the text among the menu's entries; null when there is none.
    static QAction* entry(QMenu const* menu, QString const& text)
    {
        for (QAction* const action : menu->actions()) {
            if (action->text() == text)
                return action;
        }
        return nullptr;
    }

    static QPoint entryCentre(QMenu const* menu, QAction* action)
    {
        return menu->mapToGlobal(menu->actionGeometry(action).center());
    }

    // The real pointer rests on the entry; with click, it then clicks it.
    static bool pointAtEntry(QMenu* menu, QString const& text, bool click)
    {
        QAction* const action = entry(menu, text);
        EXPECT_NE(action, nullptr) << text.toStdString();
        if (!action)
            return false;
        QPoint const at = entryCentre(menu, action);
        // Two moves, each its own run: a menu counts the pointer as moved only after a few motions or once it left
        // where the menu opened, and only a moved pointer picks the entry under it.
        bool ok =
            test_support::runXdotool(
                {QStringLiteral("mousemove"), QString::number(at.x() - 3), QString::number(at.y())}) &&
            test_support::runXdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
        if (ok && click)
            ok = test_support::runXdotool({QStringLiteral("click"), QStringLiteral("1")});
        return ok;
    }

    // Opens the submenu behind the entry as a person does, by resting the real pointer on it; null when it did
    // not open.
    static QMenu* openSubmenu(QMenu* menu, QString const& text)
    {
        if (!pointAtEntry(menu, text, false))
            return nullptr;
        QMenu* const submenu = entry(menu, text) ? entry(menu, text)->menu() : nullptr;
        EXPECT_NE(submenu, nullptr) << text.toStdString() << " has no submenu";
        if (!submenu || !test_support::eventuallyRunningEvents([&] { return submenu->isVisible(); }, 3000))
            return nullptr;
        QTest::qWait(50);
        return submenu;
    }

    // "Color Source", then the colour, with the real pointer.
    static void chooseColour(QMenu* menu, QString const& name)
    {
        QMenu* const colours = openSubmenu(menu, QStringLiteral("Color Source"));
        ASSERT_NE(colours, nullptr);
        ASSERT_TRUE(pointAtEntry(colours, name, true));
    }

    // The blank colour the layer's playlist holds as its only item; invalid when it holds anything else.
    static QColor onlyColour(LayerPtr const& layer)
    {
        auto const playlist = playlistOf(layer);
        std::vector<int> const ids = playlist->orderedIdentifiers();
        if (ids.size() != 1)
            return QColor();
        auto const blank = playlist->item(ids.front()).dynamicCast<core::video::source::info::BlankInfo>();
        return blank ? blank->color() : QColor();
    }

    // Whether the layer's player comes to play the source of its playlist's first item; a busy machine has taken
    // over 8 s to open one.
    static bool playsFirstItem(LayerPtr const& layer)
    {
        return test_support::eventuallyRunningEvents(
            [&] {
                auto* const player = layer->player();
                auto const ids = playlistOf(layer)->orderedIdentifiers();
                auto const source = player->currentSource();
                return !ids.empty() && player->activatedItem() == ids.front() && source &&
                       source->info() == playlistOf(layer)->item(ids.front()) && !player->isPaused();
            },
            20000);
    }
};

} // namespace header_fixture
