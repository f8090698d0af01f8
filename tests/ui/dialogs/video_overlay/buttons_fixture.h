#pragma once

// The Overlay Mode strip's buttons and lists on a real engine root and a real interface application object (theme,
// icons, the interface's services), each shown as a window of its own. At 72 DPI a design point is a pixel.

#include "core/core/core.h"
#include "core/facade/audio.h"
#include "core/facade/outputs.h"
#include "core/facade/rtmp_servers.h"
#include "core/facade/scenes.h"
#include "core/facade/settings.h"
#include "libcore/settings/rtmp.h"
#include "libcore/settings/rtmp_server_info.h"
#include "libcore/settings/settings.h"
#include "tests/support/eventually.h"
#include "tests/support/pointer.h"
#include "tests/ui/interface_engine.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/iconed_button.h"
#include "ui/controls/tooltip/tooltip.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace overlay_buttons_test {

class OverlayTest : public ::testing::Test, protected test_support::InterfaceEngine
{
protected:
    void SetUp() override
    {
        startInterface();
        // The settings store lives as long as the program: each test starts from no servers.
        rtmp().unlock();
        rtmp().setServers({});
    }

    void TearDown() override
    {
        test_support::moveCursorAway();
        widgets.clear();
        if (root) {
            outputs().stopAllBroadcasts();
            test_support::eventuallyRunningEvents([&] { return !rtmp().isLock(); }, 20000);
        }
        stopInterface();
    }

    core::facade::Outputs& outputs() const { return core()->outputs(); }
    core::facade::RtmpServers& servers() const { return core()->settings().rtmpServers(); }
    core::facade::Scenes& scenes() const { return core()->scenes(); }
    core::settings::Rtmp& rtmp() const { return *root->root->settings()->rtmp(); }

    // Kept for the test's life and shown as a window of its own.
    template <class W> W* shown(std::unique_ptr<W> widget)
    {
        W* const raw = widget.get();
        widgets.emplace_back(std::move(widget));
        raw->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(raw));
        settle();
        return raw;
    }

    static core::facade::RtmpServer server(QString const& uid, QString const& name, QString const& url = {})
    {
        core::facade::RtmpServer entry;
        entry.uid = uid;
        entry.name = name;
        entry.url = url.isEmpty() ? QStringLiteral("rtmp://127.0.0.1:1/live") : url;
        entry.streamKey = QStringLiteral("key-") + uid;
        return entry;
    }

    // The themed tool tip's text of a control; empty when it has none.
    static QString tooltipOf(QObject const* control)
    {
        auto const* const tooltip = control ? control->findChild<ui::controls::Tooltip*>() : nullptr;
        return tooltip ? tooltip->tooltip() : QString();
    }

    static bool until(std::function<bool()> const& condition, int ms = 10000)
    {
        return test_support::eventuallyRunningEvents(condition, ms);
    }

    std::vector<std::unique_ptr<QWidget>> widgets;
};

} // namespace overlay_buttons_test
