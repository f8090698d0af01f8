#pragma once

// Pictures of the tool strip as it stands over the live view in the window: folded, the tab under the pointer, out,
// a tab under the pointer, and with marks and a selected tab; in both themes, at the scale of the entry
// (QT_FONT_DPI).

#include "libcore/video/objects/object_items.h"
#include "libcore/video/time/i_clock.h"
#include "libcore/video/time/time.h"
#include "tests/support/pictures.h"
#include "tests/ui/legibility.h"
#include "tests/ui/video/tool_bar/tool_bar_fixture.h"

namespace tool_bar_pictures {

using tool_bar_fixture::IObjectItem;
using ui::video::tool_bar::ToolId;

class ToolBarPictures : public tool_bar_fixture::ToolBarWindowTest
{
protected:
    // The strip's host and some of the picture to its left, as the window shows them.
    void keep(QString const& name)
    {
        settleWindow();
        QTest::qWait(150);
        settleWindow();
        QRect area(host->mapTo(window->windowWidget(), QPoint()), host->size());
        area.adjust(-area.width(), 0, 0, 0);
        test_support::keepPicture(window->windowWidget()->grab(area).toImage(), name);
    }

    void waitStill()
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !host->isSliding(); }, 5000));
    }

    void keepAll(QString const& scale)
    {
        panelSettings()->setVideoToolBarExpanded(false);
        ASSERT_NO_FATAL_FAILURE(start());
        for (QString const& theme : {test_support::nightTheme(), test_support::dayTheme()}) {
            SCOPED_TRACE(theme.toStdString());
            test_support::useTheme(*application, theme);
            QString const tag = theme + QLatin1Char('_') + scale;
            for (auto const& object : previewBox()->objects())
                controller()->deleteObject(object);
            ASSERT_TRUE(movePointer(QPoint(2, 2)));
            if (host->isExpanded()) {
                ASSERT_TRUE(click(strip()->hideButton()));
                ASSERT_TRUE(movePointer(QPoint(2, 2)));
            }
            ASSERT_NO_FATAL_FAILURE(waitStill());
            keep(QStringLiteral("tool_bar_collapsed_") + tag);

            auto* const tab = host->expandButton();
            ASSERT_TRUE(
                movePointer(tab->mapToGlobal(QPoint(tab->preferredButtonSize().width() - 6, tab->height() / 2))));
            ASSERT_TRUE(QTest::qWaitFor([&] { return tab->isHovered(); }, 3000));
            ASSERT_NO_FATAL_FAILURE(waitStill());
            keep(QStringLiteral("tool_bar_collapsed_hover_") + tag);

            ASSERT_NO_FATAL_FAILURE(expand());
            ASSERT_TRUE(movePointer(QPoint(2, 2)));
            keep(QStringLiteral("tool_bar_expanded_") + tag);

            ASSERT_TRUE(movePointer(
                strip()->tab(ToolId::Effects)->mapToGlobal(strip()->tab(ToolId::Effects)->rect().center())));
            keep(QStringLiteral("tool_bar_expanded_hover_") + tag);

            // Marks on the text and the time, the time tab selected.
            for (auto const& object : previewBox()->objects())
                controller()->deleteObject(object);
            settleWindow();
            ASSERT_TRUE(clickTab(ToolId::Text));
            for (auto const& text : objectsOf(IObjectItem::Type::Text))
                text->setVisible(true);
            ASSERT_TRUE(clickTab(ToolId::Time));
            for (auto const& time : objectsOf(IObjectItem::Type::Time))
                qobject_cast<core::video::TimeObjectItem*>(time.data())->timeInterface()->clock()->enable();
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return strip()->isToolChecked(ToolId::Text) && strip()->isToolChecked(ToolId::Time); }, 3000));
            ASSERT_TRUE(movePointer(QPoint(2, 2)));
            keep(QStringLiteral("tool_bar_checks_") + tag);
        }
    }
};

} // namespace tool_bar_pictures
