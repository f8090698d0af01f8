/*
 * Takes five kinds of picture per theme through one routine, keepAll, which a derived fixture
 * calls with the text that ends the picture names. It prepares one small layer and one image file,
 * then for each theme builds a fresh preview and works through the hover, the drag and two context
 * menus. Menus are caught by timers that fire while they are open. Selection and the sound layer
 * are put back before the next theme.
 */
#pragma once

// Pictures of the live picture's overlays on the painter preview, in both themes at the entry's scale
// (QT_FONT_DPI): the add-source marks with one under the pointer, the tint and the drop menu of a real drag from
// another program, the empty-space menu and a selected layer's source menu.

#include "libcore/video/box/i_box.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/mouse/i_mouse_manager.h"
#include "libcore/video/object_controller.h"
#include "libcore/video/player/player.h"
#include "libcore/video/player/playlist.h"
#include "tests/support/pictures.h"
#include "tests/support/pointer.h"
#include "tests/ui/legibility.h"
#include "tests/ui/main/layouts/layouts_fixture.h"
#include "tests/ui/video/overlays/drag_source.h"
#include "tests/ui/video/sound_layer.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/video/live_geometry.h"
#include "ui/video/live_renderer.h"
#include "tests/support/ui_services.h"

#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

namespace live_pictures {

class LivePictures : public layouts_fixture::LayoutsTest
{
protected:
    // The scale goes into the picture names only; nothing here changes the scaling. The ASSERT
    // macros need a void return type and leave just this method when they fail.
    void keepAll(QString const& scale)
    {
        core::video::box::IBox* const live = collection()->boxByID(collection()->liveBoxID());
        ASSERT_NE(live, nullptr);
        auto const small = live->createLayer();
        ASSERT_TRUE(small);
        small->setGeometryIfAllowed(QRectF(0, 0, 0.4, 0.4));
        // Lives until the method returns, as the drags of both themes use the file inside it.
        QTemporaryDir folder;
        QImage image(32, 18, QImage::Format_RGB32);
        image.fill(Qt::red);
        QString const png = folder.filePath(QStringLiteral("red.png"));
        ASSERT_TRUE(image.save(png));

        for (QString const& theme : {test_support::nightTheme(), test_support::dayTheme()}) {
            SCOPED_TRACE(theme.toStdString());
            test_support::useTheme(*application, theme);
            QString const tag = theme + QLatin1Char('_') + scale;
            // Built after the theme is set and destroyed at the end of the pass, so no preview
            // carries over from one theme to the next.
            ui::video::LiveRenderer preview(core(), test_support::uiServices());
            // The margin in the theme's dark ground, as the content widgets set it.
            preview.setBackgroundColor(application->themeManager()->currentTheme()->backgroundDark());
            preview.setWindowFlags(Qt::FramelessWindowHint);
            preview.setGeometry(200, 100, 640, 400);
            preview.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
            settle(200);
            QRect const picture = ui::video::livePictureRect(preview.rect(), root->video()->frameSize());
            // Turns fractions of the picture into preview pixels: with a picture 640 wide, x = 0.1
            // lies 64 pixels right of its left edge, wherever the margin puts that edge.
            auto const at = [&](double x, double y) {
                return picture.topLeft() + QPoint(int(x * picture.width()), int(y * picture.height()));
            };

            test_support::moveCursorTo(&preview, at(0.1, 0.1));
            settle(100);
            preview.repaint();
            test_support::keepWidgetPicture(preview, QStringLiteral("live_marks_") + tag);

            // The drop: the tint while the drag hovers, the menu on the drop, dismissed.
            QTimer picker;
            bool menuKept = false;
            QObject::connect(&picker, &QTimer::timeout, [&] {
                auto* const menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                // The timer is not stopped after the drop and keeps ticking during the later
                // menus. Once menuKept is set it leaves them alone, so their own 300 ms timers can
                // picture them first.
                if (!menu || menuKept)
                    return;
                QTest::qWait(150);
                menuKept = true;
                test_support::keepWidgetPicture(*menu, QStringLiteral("live_drop_menu_") + tag);
                menu->close();
            });
            picker.start(30);
            // The point (0.7, 0.7) lies outside the 0 to 0.4 square asked for the small layer.
            EXPECT_TRUE(overlays_test::dragAndDrop(
                {{QUrl::fromLocalFile(png).toString()}, {}, {}}, preview.mapToGlobal(at(0.7, 0.7)), [&] {
                    preview.repaint();
                    test_support::keepWidgetPicture(preview, QStringLiteral("live_drop_highlight_") + tag);
                }));
            EXPECT_TRUE(menuKept);

            // The empty-space menu, with no layer selected.
            live->setActiveLayer({});
            collection()->objectController()->selectLayer({});
            // Armed before the signal is emitted, so it can still fire if the menu holds up the
            // emit until it closes.
            QTimer::singleShot(300, [&] {
                if (auto* const menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                    test_support::keepWidgetPicture(*menu, QStringLiteral("live_empty_space_menu_") + tag);
                    menu->close();
                }
            });
            emit collection()->mouseManager()->showContextMenu();
            settle();

            // The selected layer's source menu, its sound entry last.
            auto const loud = test_support::addSoundLayer(live);
            collection()->objectController()->selectLayer(loud);
            QTimer::singleShot(300, [&] {
                if (auto* const menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                    test_support::keepWidgetPicture(*menu, QStringLiteral("live_layer_source_menu_") + tag);
                    menu->close();
                }
            });
            emit collection()->mouseManager()->showContextMenu();
            settle();
            // Deselected before removal, so the controller is not left with a removed layer
            // selected.
            collection()->objectController()->selectLayer({});
            live->removeLayer(loud);
            test_support::moveCursorAway();
        }
        live->removeLayer(small);
    }
};

} // namespace live_pictures
