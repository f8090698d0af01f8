#pragma once

// The tools window on a real application object for the theme and a real engine root, whose facades it is handed;
// shown as the test asks (nothing in the program shows it), its buttons and check boxes clicked as a person does.

#include "core/core/core.h"
#include "core/facade/facades.h"
#include "core/facade/outputs.h"
#include "core/facade/rtmp_servers.h"
#include "core/facade/settings.h"
#include "libcore/settings/rtmp.h"
#include "libcore/settings/rtmp_server_info.h"
#include "libcore/settings/settings.h"
#include "tests/ui/dialogs/rtmp_connect/rows_feed.h"
#include "tests/ui/facaded_root.h"
#include "tests/ui/themed_widgets.h"
#include "ui/dialogs/overlay/streaming_panel.h"
#include "ui/dialogs/overlay/tools.h"
#include "ui/dialogs/overlay/tools_parts.h"
#include "ui/dialogs/rtmp_connect/stream_check_box.h"

#include <QApplication>
#include <QCursor>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace overlay_tools_test {

using rtmp_rows_test::BroadcastFeed;
using ui::dialogs::overlay::StreamingWidget;
using ui::dialogs::overlay::Tools;

class ToolsFixture : public test_support::ThemedWidgets
{
protected:
    void SetUp() override
    {
        ThemedWidgets::SetUp();
        root = std::make_unique<test_support::FacadedRoot>();
        // The settings store lives as long as the program: each test starts from no servers and no tokens.
        rtmp().unlock();
        rtmp().setServers({});
        rtmp().setYoutubeToken(QString());
        rtmp().setFacebookToken(QString());
        rtmp().setTwitchToken(QString());
    }

    void TearDown() override
    {
        tools.reset();
        if (root)
            root->facades.outputs().stopAllBroadcasts();
        waitFor([&] { return !rtmp().isLock(); }, 20000);
        rtmp().setYoutubeToken(QString());
        root.reset();
        ThemedWidgets::TearDown();
    }

    core::facade::Outputs& outputs() const { return root->facades.outputs(); }
    core::facade::RtmpServers& servers() const { return root->facades.settings().rtmpServers(); }
    core::settings::Rtmp& rtmp() const { return *root->root->settings()->rtmp(); }

    static core::facade::RtmpServer server(QString const& uid, QString const& name, std::string const& url,
                                           QString const& key)
    {
        core::facade::RtmpServer entry;
        entry.uid = uid;
        entry.name = name;
        entry.url = QString::fromStdString(url);
        entry.streamKey = key;
        return entry;
    }

    Tools* made()
    {
        tools = std::make_unique<Tools>(&root->facades);
        return tools.get();
    }

    ui::dialogs::overlay::StreamingPanel* panel() const { return tools->tabs()->streamingPanel(); }

    std::vector<StreamingWidget*> visibleRows() const
    {
        std::vector<StreamingWidget*> shown;
        for (StreamingWidget* row : panel()->controls()->rows())
            if (!row->isHidden())
                shown.push_back(row);
        return shown;
    }

    static void click(QWidget* widget)
    {
        QPoint const centre = widget->rect().center();
        QCursor::setPos(widget->mapToGlobal(centre));
        QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, centre);
        QApplication::processEvents();
    }

    static void clickCheckBox(StreamingWidget* row)
    {
        click(test_support::descendantOfType<ui::dialogs::rtmp_connect::StreamCheckBox>(row));
    }

    std::unique_ptr<test_support::FacadedRoot> root;
    std::unique_ptr<Tools> tools;
};

} // namespace overlay_tools_test
