#pragma once

// The layer row buttons and their strips on a real engine root, with the interface's application object for the
// theme, the icons and the dialogs' main window, on an X display of their own. At 72 DPI a design point is a
// pixel.

#include "core/facade/layers.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/pip/type.h"
#include "libcore/video/player/player.h"
#include "libcore/video/player/playlist.h"
#include "tests/support/pointer.h"
#include "tests/ui/interface_engine.h"
#include "tests/ui/menu_entries.h"
#include "tests/ui/menu_keys.h"
#include "ui/controls/iconed_button.h"
#include "ui/controls/tooltip/tooltip.h"
#include "ui/main/main_window.h"
#include "ui/tools/presets/layer_button_strips.h"
#include "ui/tools/presets/layer_buttons.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace buttons_test {

using test_support::openMenu;
using test_support::selectByKeys;

using LayerPtr = QSharedPointer<core::video::layer::ILayer>;

class ButtonsTest : public ::testing::Test, protected test_support::InterfaceEngine
{
protected:
    void SetUp() override
    {
        startInterface();
        host = ui::main::MainWindow::createDialogHost();
        host->windowWidget()->setGeometry(40, 40, 700, 500);
        host->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host->windowWidget()));
        settle();
    }

    void TearDown() override
    {
        if (QWidget* const left = QApplication::activePopupWidget())
            left->close();
        test_support::moveCursorAway();
        owners.clear();
        host.reset();
        stopInterface();
    }

    // A scene in the free layout with exactly one layer, unlocked and shown: one more than the layout needs is
    // what lets a layer go.
    core::video::box::IBox* freshScene(std::size_t index = 1) const
    {
        core::video::box::IBox* const scene = sceneAt(index);
        scene->setPipMode(core::video::pip::FreePip);
        while (scene->layers().size() > 1)
            scene->removeLayer(scene->layers().back());
        if (scene->layers().empty())
            scene->createLayer();
        LayerPtr const layer = scene->layers().front();
        layer->setLock(false);
        layer->setHidden(false);
        layer->player()->playlist()->clear();
        settle();
        return scene;
    }

    // The layers facade's ID of the scene's layer, as a row hands it to its buttons.
    int layerIdOf(core::video::box::IBox* scene, LayerPtr const& layer) const
    {
        return core()->layers().order(scene->id()).value(scene->layers().indexOf(layer), 0);
    }

    // A shown window of its own holding the widget, so that what it shows can be measured and clicked.
    template <class Widget> Widget* shown(Widget* widget, QSize const& size = QSize(260, 40))
    {
        auto owner = std::make_unique<QWidget>();
        owner->setGeometry(120, 120 + 60 * static_cast<int>(owners.size()), size.width(), size.height());
        widget->setParent(owner.get());
        widget->setGeometry(QRect(QPoint(), size));
        owner->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(owner.get()));
        owners.push_back(std::move(owner));
        settle();
        return widget;
    }

    static QString tooltipOf(QWidget* button)
    {
        auto* const tooltip = button ? button->findChild<ui::controls::Tooltip*>() : nullptr;
        return tooltip ? tooltip->tooltip() : QString();
    }

    // A click of the pointer on the icon button, and the queued work it starts.
    static void click(ui::controls::IconedButton* button)
    {
        ASSERT_NE(button, nullptr);
        test_support::pointerClick(button);
        settle();
        settle();
    }

    // Runs `check` on the menu that `open` opens, inside the menu's own loop; what is still open afterwards is
    // closed with Escape. False when no menu opened within the time.
    static bool whileMenuOpen(std::function<void(QMenu*)> const& check, std::function<void()> const& open,
                              int timeoutMs = 5000)
    {
        bool checked = false;
        QElapsedTimer clock;
        clock.start();
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QMenu* const menu = openMenu();
            if (!menu) {
                if (clock.elapsed() > timeoutMs)
                    poll.stop();
                return;
            }
            poll.stop();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(menu));
            QTest::qWait(60);
            check(menu);
            checked = true;
            for (int i = 0; i < 4 && openMenu(); ++i)
                QTest::keyClick(openMenu(), Qt::Key_Escape);
        });
        poll.start();
        open();
        // A menu that never opened leaves the poll going a while; let it end.
        while (poll.isActive())
            QTest::qWait(20);
        return checked;
    }

    std::unique_ptr<ui::main::MainWindow> host;
    std::vector<std::unique_ptr<QWidget>> owners;
};

} // namespace buttons_test
