#pragma once

// The two properties views on a real engine root and a real application object, their windows shown on the test's
// X display. There is no main window: the views place their tool windows beside the window they live in, which the
// tests make at the lite layout's minimum size.

#include "tests/support/pictures.h"
#include "tests/ui/main/properties/properties_fixture.h"
#include "tests/ui/themed_widgets.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/floating_widget.h"
#include "ui/controls/plain_text.h"
#include "ui/main/properties_geometry.h"
#include "ui/main/properties_panels.h"
#include "ui/tools/color_adjust_widget.h"
#include "ui/tools/layer_settings/layer_settings.h"
#include "ui/tools/player_settings/player_settings.h"
#include "ui/tools/tool_expander.h"
#include "ui/tools/virtual_background/expandable_panel.h"
#include "ui/tools/virtual_background/replace_background.h"
#include "ui/tools/virtual_background/replace_background_header.h"
#include "ui/tools/window_tool_frame.h"

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <memory>
#include <vector>

namespace views_fixture {

using ui::controls::FloatingWidget;

// The title the background-replacement panel shows in its header; empty for any other widget.
inline QString replaceBackgroundTitle(QWidget* panel)
{
    auto* const background = qobject_cast<ui::tools::virtual_background::ReplaceBackground*>(panel);
    return background && background->header() ? background->header()->title()->text() : QString();
}

// The background-replacement panel's close button; null for any other widget.
inline QWidget* replaceBackgroundCloseButton(QWidget* panel)
{
    auto* const background = qobject_cast<ui::tools::virtual_background::ReplaceBackground*>(panel);
    return background && background->header() ? background->header()->closeButton() : nullptr;
}

// The panels of the tools list, top to bottom with their places, each by the title it shows.
inline std::vector<std::pair<int, QString>> toolPanels(QWidget* tools)
{
    std::vector<std::pair<int, QString>> shown;
    QWidget* const list = tools->findChild<QWidget*>(QStringLiteral("toolsListContent"));
    if (!list)
        return shown;
    for (QWidget* const panel : list->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        QString title;
        if (auto* const settings = qobject_cast<ui::tools::layer_settings::LayerSettings*>(panel))
            title = settings->title();
        // The video playlist is its section, named by its title.
        if (auto* const player = qobject_cast<ui::tools::player_settings::PlayerSettings*>(panel))
            if (auto* const section = player->findChild<ui::tools::ToolExpander*>())
                title = section->getTitle();
        // So is the colour adjustment, and the background replacement.
        if (auto* const colour = qobject_cast<ui::tools::ColorAdjustWidget*>(panel))
            if (auto* const section = colour->findChild<ui::tools::ToolExpander*>())
                title = section->getTitle();
        if (auto* const background = dynamic_cast<ui::tools::virtual_background::ExpandablePanel*>(panel))
            if (auto* const section = background->findChild<ui::tools::ToolExpander*>())
                title = section->getTitle();
        if (!title.isEmpty())
            shown.emplace_back(panel->mapTo(tools, QPoint()).y(), title);
    }
    std::sort(shown.begin(), shown.end());
    return shown;
}

class PropertiesViews : public test_support::ThemedWidgets
{
protected:
    void SetUp() override
    {
        ThemedWidgets::SetUp();
        engine = std::make_unique<properties_fixture::EngineSelection>();
        ASSERT_NE(engine->box, nullptr);
        host = std::make_unique<QWidget>();
        host->setWindowTitle(QStringLiteral("host"));
        host->setGeometry(400, 60, 555, 710);
        auto* const column = new QVBoxLayout(host.get());
        column->setContentsMargins(0, 0, 0, 0);
        content = new QWidget(host.get());
        column->addWidget(content);
    }

    void TearDown() override
    {
        host.reset();
        flushDeletes();
        engine.reset();
        ThemedWidgets::TearDown();
    }

    static void flushDeletes()
    {
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }

    // The views' tool windows that still exist, shown or not.
    static std::vector<FloatingWidget*> toolWindows()
    {
        std::vector<FloatingWidget*> found;
        for (QWidget* const widget : QApplication::topLevelWidgets())
            if (auto* const window = qobject_cast<FloatingWidget*>(widget))
                if (window->objectName() == QLatin1String("propertiesToolWindow"))
                    found.push_back(window);
        return found;
    }

    static std::vector<FloatingWidget*> shownToolWindows()
    {
        std::vector<FloatingWidget*> shown;
        for (FloatingWidget* const window : toolWindows())
            if (window->isVisible())
                shown.push_back(window);
        return shown;
    }

    // The one tool window on the screen; null, with a failure, when there is none or more than one.
    static FloatingWidget* theToolWindow()
    {
        std::vector<FloatingWidget*> const shown = shownToolWindows();
        EXPECT_EQ(shown.size(), 1u);
        return shown.size() == 1 ? shown.front() : nullptr;
    }

    static ui::tools::WindowToolFrame* frameOf(FloatingWidget* window)
    {
        return window ? qobject_cast<ui::tools::WindowToolFrame*>(window->content()) : nullptr;
    }

    // What the window shows: the frame's panel, or the content itself when it has no frame.
    static QWidget* panelOf(FloatingWidget* window)
    {
        if (ui::tools::WindowToolFrame* const frame = frameOf(window))
            return frame->content();
        return window ? window->content() : nullptr;
    }

    // The window's content rectangle on the screen, without the shadow margin.
    static QRect contentRect(FloatingWidget* window)
    {
        return window->geometry().marginsRemoved(window->contentPaddings());
    }

    void showHost() { showTopLevel(host.get()); }

    void useTheme(bool night)
    {
        application->themeManager()->load(night ? QStringLiteral(":/themes/standard-night.json")
                                                : QStringLiteral(":/themes/standard-day.json"));
        // The widgets follow the theme through queued connections.
        QApplication::processEvents();
        QApplication::processEvents();
    }

    QSharedPointer<core::video::layer::ILayer> layer() const { return engine->box->layers().first(); }

    std::unique_ptr<properties_fixture::EngineSelection> engine;
    std::unique_ptr<QWidget> host;
    QWidget* content = nullptr;
};

} // namespace views_fixture
