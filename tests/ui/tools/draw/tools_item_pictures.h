/*
 * Puts tools items and the action box into each state through the X server's pointer and keeps a
 * picture of the window after each step, first in the night theme and then in the day theme. Both
 * classes do this in keepAll, which a test calls with its scale; the scale only goes into the
 * picture names, while the sizes come from the DPI helpers. The items stay on one window and are
 * recoloured for each theme, whereas the action box and its window are built anew. Both use the
 * fixture's host window, so a widget lent by the action box has to go back before that window is
 * replaced or destroyed.
 */
#pragma once

// Pictures of tools items in both themes at the entry's scale (QT_FONT_DPI): a theme icon, a vector picture, a small
// and a large raster picture and a removable item, at rest, under the pointer, pressed and disabled.

#include "tests/support/pictures.h"
#include "tests/ui/legibility.h"
#include "tests/ui/tools/draw/tools_item_fixture.h"
#include "ui/common/theme_access.h"
#include "ui/containers/scrolling/scroll_area.h"
#include "ui/helpers/dpi.h"
#include "ui/tools/draw/action_box.h"

#include <QHBoxLayout>
#include <QPainter>

namespace tools_item_fixture {

class ToolsItemPictures : public ToolsItemTest
{
protected:
    void keepAll(QString const& scale)
    {
        using ui::helpers::considerDpiX;
        using ui::helpers::considerDpiY;
        using ui::tools::draw::IconType;
        using ui::tools::draw::ToolsItem;

        // A new QImage holds undefined pixels, so it is filled before half of it is painted over.
        // At 60 by 40 it exceeds the 32 by 32 item both ways, and the two colours show how it is
        // fitted.
        QImage big(QSize(considerDpiX(60), considerDpiY(40)), QImage::Format_ARGB32);
        big.fill(QColor(40, 120, 220));
        // The painter is a temporary and ends with this statement, so the image is free again
        // before an item takes it.
        QPainter(&big).fillRect(QRect(0, 0, big.width() / 2, big.height()), QColor(240, 180, 30));
        QImage small(QSize(considerDpiX(14), considerDpiY(14)), QImage::Format_ARGB32);
        small.fill(QColor(220, 60, 60));
        QByteArray const vector = "<svg xmlns='http://www.w3.org/2000/svg' width='16' height='16'>"
                                  "<circle cx='8' cy='8' r='7' fill='#3cb371'/></svg>";

        host = std::make_unique<QWidget>();
        host->setAutoFillBackground(true);
        auto* const row = new QHBoxLayout(host.get());
        row->setContentsMargins(considerDpiX(10), considerDpiY(10), considerDpiX(10), considerDpiY(10));
        row->setSpacing(considerDpiX(6));
        std::vector<ToolsItem*> const items = {
            new ToolsItem(0, QStringLiteral("draw_tools/pen"), IconType::Svg, false),
            new ToolsItem(1, vector, IconType::Svg, false),
            new ToolsItem(2, small, false),
            new ToolsItem(3, big, false),
            new ToolsItem(4, QStringLiteral("draw_tools/stamp"), IconType::Svg, true),
        };
        for (ToolsItem* const item : items) {
            item->setFixedSize(considerDpiX(32), considerDpiY(32));
            // The layout sits on the host, so adding an item makes the host its parent; the host's
            // reset in TearDown then deletes it.
            row->addWidget(item);
        }
        ToolsItem* const removable = items.back();
        // Moved before the window shows, so that no item starts out under the pointer.
        moveTo(QPoint(-1, -1));
        showTopLevel(host.get());

        for (QString const& theme : {test_support::nightTheme(), test_support::dayTheme()}) {
            SCOPED_TRACE(theme.toStdString());
            test_support::useTheme(*application, theme);
            auto const colours = ui::common::currentTheme();
            ASSERT_NE(colours, nullptr);
            QPalette palette = host->palette();
            palette.setColor(QPalette::Window, test_support::windowGround(*colours));
            host->setPalette(palette);
            for (ToolsItem* const item : items) {
                // The round before ended with every item disabled; without this the second theme's
                // pictures would all show that state.
                item->setEnabled(true);
                item->setBackgroundColor(colours->controls());
                item->setBorderColor(colours->second());
            }
            QString const tag = theme + QLatin1Char('_') + scale;
            moveTo(QPoint(-1, -1));
            test_support::keepWidgetPicture(*host, QStringLiteral("tools_items_rest_") + tag);

            // The item is a direct child of the host, so its geometry is already in the
            // coordinates moveTo expects.
            moveTo(removable->geometry().center());
            test_support::keepWidgetPicture(*host, QStringLiteral("tools_items_hover_removable_") + tag);

            // Press and release are sent apart to take the picture between them. The release has
            // to follow, or the button would stay down on the X display for the next theme.
            ASSERT_TRUE(test_support::runXdotool({QStringLiteral("mousedown"), QStringLiteral("1")}));
            settle();
            test_support::keepWidgetPicture(*host, QStringLiteral("tools_items_pressed_removable_") + tag);
            ASSERT_TRUE(test_support::runXdotool({QStringLiteral("mouseup"), QStringLiteral("1")}));
            moveTo(QPoint(-1, -1));

            for (ToolsItem* const item : items)
                item->setEnabled(false);
            settle();
            test_support::keepWidgetPicture(*host, QStringLiteral("tools_items_disabled_") + tag);
        }
    }
};

// The action box with stamps and its add button, at rest and with the pointer on a stamp, taken as a menu takes it.
class ActionBoxPictures : public ToolsItemTest
{
protected:
    // The order matters: the widget goes back while both its box and the host are alive, then the
    // box goes, and the base class destroys the host last. The check covers a test that stopped
    // before either was made.
    void TearDown() override
    {
        if (box && widget)
            box->releaseWidget(widget);
        box.reset();
        ToolsItemTest::TearDown();
    }

    void keepAll(QString const& scale)
    {
        using ui::helpers::considerDpiX;
        using ui::helpers::considerDpiY;
        QSize const item(considerDpiX(32), considerDpiY(32));
        int const spacing = considerDpiX(4);
        for (QString const& theme : {test_support::nightTheme(), test_support::dayTheme()}) {
            SCOPED_TRACE(theme.toStdString());
            test_support::useTheme(*application, theme);
            auto const colours = ui::common::currentTheme();
            ASSERT_NE(colours, nullptr);
            // In the second round the widget still belongs to the old box and sits on the old
            // host. Both are replaced below, so it is handed back first.
            if (box && widget)
                box->releaseWidget(widget);
            box = std::make_unique<ui::tools::draw::ActionBox>(3, QSize(considerDpiX(100), considerDpiY(40)), item,
                                                               spacing, QStringLiteral("Add stamp"), true);
            box->setBackgroundColorItem(colours->controls());
            box->setBorderColorItem(colours->second());
            for (int id = 0; id < 4; ++id)
                box->addItem(id, id % 2 ? QStringLiteral("draw_tools/stamp") : QStringLiteral("draw_tools/pen"),
                             ui::tools::draw::IconType::Svg);
            host = std::make_unique<QWidget>();
            host->setAutoFillBackground(true);
            QPalette palette = host->palette();
            palette.setColor(QPalette::Window, test_support::windowGround(*colours));
            host->setPalette(palette);
            widget = box->requestWidget(host.get());
            widget->show();
            // No layout on the host sizes the widget, so it takes its hint, or its minimum where
            // that is larger, and the host then shrinks or grows to fit it.
            widget->resize(widget->sizeHint().expandedTo(widget->minimumSize()));
            host->resize(widget->size());
            moveTo(QPoint(-1, -1));
            showTopLevel(host.get());
            settle();
            // Pixel sizes are not scaled once more: three rows at any scale.
            auto* const area = widget->findChild<ui::containers::scrolling::ScrollArea*>();
            ASSERT_NE(area, nullptr);
            // At 72 DPI this is 3 * (32 + 4) = 108 pixels.
            EXPECT_EQ(area->maximumHeight(), 3 * (item.height() + spacing));

            QString const tag = theme + QLatin1Char('_') + scale;
            test_support::keepWidgetPicture(*host, QStringLiteral("action_box_rest_") + tag);
            auto const items = widget->findChildren<ui::tools::draw::ToolsItem*>();
            // Only the four items added above are counted, not the add button; the check also
            // guards the index below.
            ASSERT_EQ(items.size(), 4);
            // The items lie deeper than the host's own children, so the point is mapped up to the
            // host, unlike the plain geometry used for the row of items.
            moveTo(items[2]->mapTo(host.get(), items[2]->rect().center()));
            test_support::keepWidgetPicture(*host, QStringLiteral("action_box_hover_") + tag);
        }
    }

    std::unique_ptr<ui::tools::draw::ActionBox> box;
    // Lent by the box and never deleted here; it goes back through releaseWidget.
    QWidget* widget = nullptr;
};

} // namespace tools_item_fixture
