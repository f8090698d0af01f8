#pragma once

// Pictures of the bar in both themes at the entry's scale (QT_FONT_DPI): as it starts, with tools chosen and their
// marks on, and with the draw menu open.

#include "libcore/video/objects/object_items.h"
#include "libcore/video/paint/paint.h"
#include "libcore/video/time/i_clock.h"
#include "libcore/video/time/time.h"
#include "tests/support/pictures.h"
#include "tests/ui/legibility.h"
#include "tests/ui/video/top_bar/top_bar_fixture.h"
#include "ui/controls/tabs/context_button.h"

#include <QApplication>
#include <QTimer>

namespace top_bar_fixture {

class TopBarPictures : public TopBarTest
{
protected:
    // Over the empty middle of the bar, where no control shows a hover look; the X server keeps a pointer sent off
    // the screen at its corner, which is over the main-menu tab.
    void restPointer() { test_support::moveCursorTo(bar.get(), QPoint(bar->width() * 3 / 5, bar->height() / 2)); }

    void keepAll(QString const& scale)
    {
        for (QString const& theme : {test_support::nightTheme(), test_support::dayTheme()}) {
            SCOPED_TRACE(theme.toStdString());
            test_support::useTheme(*application, theme);
            settle(50);
            QString const tag = theme + QLatin1Char('_') + scale;
            // Each theme starts from an empty scene; the draw tool chosen in the theme before stays.
            for (auto const& object : previewBox()->objects())
                controller()->deleteObject(object);
            bar->activateToolButton(ui::video::ToolBarButtonCursor);
            restPointer();
            settle(400);
            test_support::keepWidgetPicture(*bar, QStringLiteral("top_bar_cursor_") + tag);

            // A drawing, a text and a clock on the scene: their tabs carry marks; the draw tab is chosen.
            click(7);
            auto const times = objectsOf(previewBox(), IObjectItem::Type::Time);
            ASSERT_FALSE(times.empty());
            qobject_cast<core::video::TimeObjectItem*>(times.front().data())->timeInterface()->clock()->enable();
            click(4);
            for (auto const& text : objectsOf(previewBox(), IObjectItem::Type::Text))
                text->setVisible(true);
            click(3);
            auto const drawings = objectsOf(previewBox(), IObjectItem::Type::Draw);
            ASSERT_FALSE(drawings.empty());
            qobject_cast<core::video::DrawObjectItem*>(drawings.front().data())->paintInterface()->setVisible(true);
            restPointer();
            settle(400);
            EXPECT_TRUE(checked(3));
            EXPECT_TRUE(checked(4));
            EXPECT_TRUE(checked(7));
            test_support::keepWidgetPicture(*bar, QStringLiteral("top_bar_marks_") + tag);

            // The menu with Rectangle highlighted, then chosen: the draw tab shows the rectangle.
            QImage menuPicture;
            auto* const arrow = tab(3)->findChild<ui::controls::tabs::ContextButton*>();
            ASSERT_NE(arrow, nullptr);
            top_bar_fixture::whileMenuOpen(
                [&](QWidget* menu) {
                    EXPECT_TRUE(pressKeys({QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Down")}));
                    QTest::qWait(300);
                    menuPicture = test_support::widgetPicture(*menu);
                    EXPECT_TRUE(pressKeys({QStringLiteral("Return")}));
                },
                arrow);
            restPointer();
            settle(400);
            ASSERT_FALSE(menuPicture.isNull()) << "the draw menu did not show";
            test_support::keepPicture(menuPicture, QStringLiteral("top_bar_draw_menu_") + tag);
            test_support::keepWidgetPicture(*bar, QStringLiteral("top_bar_rectangle_") + tag);
        }
    }
};

} // namespace top_bar_fixture
