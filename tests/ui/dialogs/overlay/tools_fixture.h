#pragma once

// The tools window on a real application object for the theme and a real engine root, whose facades it is handed
// (the streaming rows' fixture, which also starts from no servers); shown as the test asks (nothing in the program
// shows it), its buttons and check boxes clicked as a person does.

#include "libcore/settings/rtmp_server_info.h"
#include "tests/ui/dialogs/rtmp_connect/rows_feed.h"
#include "tests/ui/dialogs/rtmp_connect/rows_fixture.h"
#include "ui/dialogs/overlay/streaming_panel.h"
#include "ui/dialogs/overlay/tools.h"
#include "ui/dialogs/overlay/tools_parts.h"
#include "ui/dialogs/rtmp_connect/stream_check_box.h"

#include <memory>
#include <vector>

namespace overlay_tools_test {

using rtmp_rows_test::BroadcastFeed;
using ui::dialogs::overlay::StreamingWidget;
using ui::dialogs::overlay::Tools;

class ToolsFixture : public rtmp_rows_test::RowsFixture
{
protected:
    void SetUp() override
    {
        RowsFixture::SetUp();
        // No service is signed in either.
        rtmp().setYoutubeToken(QString());
        rtmp().setFacebookToken(QString());
        rtmp().setTwitchToken(QString());
    }

    void TearDown() override
    {
        tools.reset();
        rtmp().setYoutubeToken(QString());
        RowsFixture::TearDown();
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

    static void clickCheckBox(StreamingWidget* row)
    {
        click(test_support::descendantOfType<ui::dialogs::rtmp_connect::StreamCheckBox>(row));
    }

    std::unique_ptr<Tools> tools;
};

} // namespace overlay_tools_test
