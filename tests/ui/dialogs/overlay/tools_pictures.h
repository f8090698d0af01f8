#pragma once

// Pictures of the tools window for a person to look at, in both built-in themes: closed, open on the message panel,
// and open with a custom row live on nginx beside a signed-in service row. A program runs at one DPI: the 100 % and
// 200 % sheets are two entries.

#include "tests/support/nginx_rtmp.h"
#include "tests/support/pictures.h"
#include "tests/ui/dialogs/overlay/tools_fixture.h"
#include "tests/ui/legibility.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"

namespace overlay_tools_test {

class ToolsPictures : public ToolsFixture
{
protected:
    void drawAll(char const* scale)
    {
        test_support::NginxRtmpServer nginx;
        BroadcastFeed const feed(*root->root);
        for (auto const& theme : test_support::standardThemes()) {
            application->themeManager()->load(ui::common::theme::standardThemePath(theme.theme));
            settle();
            ASSERT_TRUE(servers().setServers({}));
            rtmp().setYoutubeToken(QString());
            // Built under the theme, as the program builds it.
            Tools* const window = made();
            window->showTools();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
            QCursor::setPos(QPoint(5000, 5000));
            auto keep = [&](char const* state) {
                settle();
                test_support::keepWidgetPicture(
                    *window, QStringLiteral("tools_%1_%2_%3")
                                 .arg(QLatin1String(state), QLatin1String(theme.name), QLatin1String(scale)));
            };
            keep("closed");
            click(window->tabs()->streamButton());
            keep("message");

            ASSERT_TRUE(servers().setServers({server(QStringLiteral("studio"), QStringLiteral("Studio"),
                                                     nginx.url("live"), QStringLiteral("pic-key"))}));
            rtmp().setYoutubeToken(QStringLiteral("PICTURE-TOKEN"));
            ASSERT_TRUE(waitFor([&] { return visibleRows().size() == 2u; }));
            keep("rows");
            clickCheckBox(visibleRows()[1]);
            ASSERT_TRUE(
                waitFor([&] { return visibleRows()[1]->statusText().startsWith(QStringLiteral("00:00:0")); }, 20000))
                << nginx.errorLog();
            keep("live");
            outputs().stopAllBroadcasts();
            ASSERT_TRUE(waitFor([&] { return !panel()->isStreaming() && !rtmp().isLock(); }, 20000));
            tools.reset();
        }
    }
};

} // namespace overlay_tools_test
