#pragma once

// Tools items on a window of their own, on a real interface application object for the theme and the icons, with
// the pointer and the keys of the test's own X display. At 72 DPI a design point is a pixel.

#include "tests/ui/themed_widgets.h"
#include "tests/ui/x_keys.h"
#include "ui/common/color_table.h"
#include "ui/tools/draw/tools_item.h"

#include <QSignalSpy>
#include <QWidget>

#include <memory>

namespace tools_item_fixture {

class ToolsItemTest : public test_support::ThemedWidgets
{
protected:
    void TearDown() override
    {
        host.reset();
        test_support::ThemedWidgets::TearDown();
    }

    // The item at (10, 10) of a window of its own, shown, the pointer away from it.
    ui::tools::draw::ToolsItem* place(ui::tools::draw::ToolsItem* item, QSize size = QSize(32, 32))
    {
        host = std::make_unique<QWidget>();
        host->setFixedSize(size + QSize(20, 20));
        item->setParent(host.get());
        item->setGeometry(QRect(QPoint(10, 10), size));
        moveTo(QPoint(-1, -1));
        showTopLevel(host.get());
        settle();
        return item;
    }

    // Through the X server; (-1, -1) stands for a place beyond the window's bottom right corner.
    void moveTo(QPoint local)
    {
        if (local == QPoint(-1, -1))
            local = QPoint(host->width() + 30, host->height() + 30);
        QPoint const global = host->isVisible() ? host->mapToGlobal(local) : QPoint(1000, 700);
        ASSERT_TRUE(test_support::runXdotool(
            {QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y())}));
        settle();
    }

    void clickAt(QPoint local)
    {
        moveTo(local);
        ASSERT_TRUE(test_support::runXdotool({QStringLiteral("click"), QStringLiteral("1")}));
        settle();
    }

    std::unique_ptr<QWidget> host;
};

} // namespace tools_item_fixture
