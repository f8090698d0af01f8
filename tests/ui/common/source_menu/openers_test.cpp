// The source menu where the edit view opens it: the context menu of the selected layer, whose choices land on that
// layer.

#include "tests/support/eventually.h"
#include "tests/support/test_main.h"
#include "tests/ui/common/source_menu/source_menu_fixture.h"

#include "libcore/misc/colors.h"
#include "libcore/video/mouse/i_mouse_manager.h"
#include "libcore/video/object_controller.h"
#include "libcore/video/source/info/blank_info.h"
#include "ui/video/edit_box_renderer.h"
#include "tests/support/ui_services.h"

#include <QTimer>

VZ_USE_TEST_MAIN(interface_application);

namespace source_menu_test {

class Openers : public SourceMenuTest
{
protected:
    // Asks for the context menu as the mouse manager does; `step` runs with the menu's window once it is open.
    static void request(core::video::box::ICollection* collection, std::function<void(QMenu*)> step)
    {
        bool opened = false;
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* const menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            poll.stop();
            opened = true;
            step(menu);
            for (int i = 0; i < 4 && QApplication::activePopupWidget(); ++i)
                QApplication::activePopupWidget()->close();
        });
        poll.start();
        QTimer::singleShot(3000, &poll, &QTimer::stop);
        emit collection->mouseManager()->showContextMenu();
        settle(50);
        EXPECT_TRUE(opened) << "no menu opened";
    }
};

TEST_F(Openers, TheEditViewOpensTheSelectedLayersSourceMenuAndAColourLandsOnThatLayer)
{
    core::video::box::IBox* const scene = collection()->boxByID(collection()->createBoxAtIndex(1));
    layersOf(scene, 2);
    collection()->editBoxWithID(scene->id());
    LayerPtr const layer = scene->layers().last();
    collection()->objectController()->selectLayer(layer);
    settle();
    ASSERT_EQ(collection()->objectController()->selectedLayer(), layer);
    ui::video::EditBoxRenderer renderer(core(), scene->id(), services(), nullptr);
    renderer.resize(480, 300);
    renderer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&renderer));

    QStringList top;
    auto const& colour = core::misc::embedColors().at(9);
    request(collection(), [&](QMenu* menu) {
        for (QAction* const action : menu->actions())
            if (!action->isSeparator())
                top << action->text();
        QAction* const entry = main_menu_fixture::entryAt(menu, {"Color Source", colour.second});
        ASSERT_NE(entry, nullptr);
        entry->trigger();
    });
    // The layer's menu: the sources, the object tools, the layer section always, no Properties.
    EXPECT_TRUE(top.contains("Images & Videos") && top.contains("Draw") && top.contains("Clear layer")) << text(top);
    EXPECT_FALSE(top.contains("Properties")) << text(top);
    auto const playlist = layer->player()->playlist();
    ASSERT_EQ(playlist->count(), 1);
    auto const item = playlist->item(playlist->orderedIdentifiers().front());
    ASSERT_EQ(item->type(), core::video::source::info::Type::Blank);
    EXPECT_EQ(item.staticCast<core::video::source::info::BlankInfo>()->color(), colour.first);

    // "Clear layer" empties that layer's playlist.
    request(collection(), [&](QMenu* menu) {
        QAction* const entry = main_menu_fixture::entryAt(menu, {"Clear layer"});
        ASSERT_NE(entry, nullptr);
        entry->trigger();
    });
    EXPECT_TRUE(playlist->empty());
}

} // namespace source_menu_test
