#pragma once

// The tool strip in the whole main window around a real engine root, on an X display of the test's own; the pointer
// is the X server's (xdotool), as a person's is. Between tests of one suite the store keeps what an earlier test made:
// each test starts on an edited scene without overlay objects and with the strip folded.

#include "libcore/misc/storage_location.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/layer/i_tool_selection.h"
#include "libcore/video/object_controller.h"
#include "libcore/video/objects/i_object_item.h"
#include "libcore/video/paint/paint_tool_settings.h"
#include "tests/libcore/video/titles/files_manager/title_package_files.h"
#include "tests/support/sqlite_cli.h"
#include "tests/ui/main/window/window_fixture.h"
#include "tests/ui/x_keys.h"
#include "ui/controls/tabs/tab_button.h"
#include "ui/settings/main_widget_settings.h"
#include "ui/settings/settings.h"
#include "ui/video/tool_bar/expand_button.h"
#include "ui/video/tool_bar/expandable_tool_bar.h"
#include "ui/video/tool_bar/tool_bar.h"

#include <QFile>
#include <QTest>

#include <vector>

namespace tool_bar_fixture {

using core::video::IObjectItem;
using ui::video::tool_bar::ExpandableToolBar;
using ui::video::tool_bar::ToolId;

class ToolBarWindowTest : public window_test::WindowTest
{
protected:
    void SetUp() override
    {
        // The scene's first title needs a design, written before the engine reads the folder.
        QString const package = title_package_files::builtInFolder() + QStringLiteral("/classic.vzlt2");
        if (!QFile::exists(package))
            title_package_files::writeDesignPackage(package, QStringLiteral("classic"));
        WindowTest::SetUp();
        for (auto const& object : previewBox()->objects())
            controller()->deleteObject(object);
        controller()->selectObject(nullptr);
        QApplication::processEvents();
    }

    // The window as the program starts it; the strip comes as the settings last left it.
    void start()
    {
        build();
        widget().move(0, 0);
        ASSERT_NO_FATAL_FAILURE(showAndSettle());
        host = child<ExpandableToolBar>();
        ASSERT_NE(host, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !host->isSliding(); }, 5000));
    }

    // The window closed and the interface's settings saved, then all of it made again from the store, as the next
    // run of the program would (the engine stays: the strip keeps nothing of it).
    void restart()
    {
        window.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        services.settings = nullptr;
        interfaceSettings->save(true);
        interfaceSettings.reset();
        interfaceSettings = std::make_unique<ui::settings::Settings>();
        services.settings = interfaceSettings.get();
        ASSERT_NO_FATAL_FAILURE(start());
    }

    ui::settings::MainWidgetSettings* panelSettings() const { return interfaceSettings->mainWidgetSettings(); }
    core::video::box::ICollection* collection() const { return engine->video()->boxCollection(); }
    core::video::ObjectController* controller() const { return collection()->objectController(); }
    core::video::layer::IToolSelection* toolSelection() const { return engine->video()->layerToolSelection(); }
    core::video::paint::PaintToolSettings* paintTools() const { return collection()->paintTools(); }
    core::video::box::IBox* previewBox() const { return collection()->boxByID(collection()->previewBoxID()); }

    ui::video::tool_bar::ToolBar* strip() const { return host->toolBar(); }

    // A left click of the X server's pointer at the widget's point (its middle by default), then the queued work.
    static bool click(QWidget* widget, QPoint local = QPoint(-1, -1))
    {
        QPoint const at = widget->mapToGlobal(local.x() < 0 ? widget->rect().center() : local);
        bool const moved =
            test_support::runXdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
        bool const clicked = moved && test_support::runXdotool({QStringLiteral("click"), QStringLiteral("1")});
        settleWindow();
        return clicked;
    }

    static bool movePointer(QPoint global)
    {
        bool const moved = test_support::runXdotool(
            {QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y())});
        settleWindow();
        return moved;
    }

    static void settleWindow()
    {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }

    bool clickTab(ToolId tool) { return click(strip()->tab(tool)); }

    // The strip out, slid to its place.
    void expand()
    {
        if (!host->isExpanded())
            ASSERT_TRUE(click(host->expandButton()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return host->isExpanded() && !host->isSliding(); }, 5000));
    }

    std::vector<QSharedPointer<IObjectItem>> objectsOf(IObjectItem::Type type) const
    {
        std::vector<QSharedPointer<IObjectItem>> found;
        for (auto const& object : previewBox()->objects())
            if (object && object->type() == type)
                found.push_back(object);
        return found;
    }

    // The overlay objects of a kind the settings store holds, as the sqlite3 program reads them: rows whose stored
    // "type" is the kind's name (a streamed QString, UTF-16).
    static int storedObjectsOf(QString const& typeName)
    {
        QString hex;
        for (QChar const c : typeName)
            hex += QStringLiteral("%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
        QString const count = test_support::sqliteQuery(
            core::misc::settingsPath(),
            QStringLiteral("SELECT count(*) FROM value WHERE name = 'type' AND hex(data) LIKE '%%1';").arg(hex));
        bool ok = false;
        int const value = count.toInt(&ok);
        return ok ? value : -1;
    }

    ExpandableToolBar* host = nullptr;
};

} // namespace tool_bar_fixture
