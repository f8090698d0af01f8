// The stream button while the NDI output runs. The NDI runtime announces its senders by multicast: the program
// starts itself again in a network namespace of its own with only lo up.

#include "tests/support/netns.h"
#include "tests/support/test_main.h"
#include "tests/ui/dialogs/video_overlay/buttons_fixture.h"
#include "ui/dialogs/rtmp_connect/ndi_service_item.h"
#include "ui/dialogs/video_overlay/buttons/stream_button.h"
#include "ui/dialogs/video_overlay/rtmp_list.h"

VZ_TEST_MAIN(overlay_ndi_network)
{
    if (!test_support::enterPrivateNetwork(argc, argv))
        return 1;
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

VZ_USE_TEST_MAIN(overlay_ndi_network);

namespace overlay_buttons_test {

using ui::dialogs::video_overlay::RtmpList;
using ui::dialogs::video_overlay::buttons::StreamButton;

class OverlayNdi : public OverlayTest
{
protected:
    void TearDown() override
    {
        if (root)
            outputs().stopNdi();
        OverlayTest::TearDown();
    }
};

// Started from the streaming list's NDI row, the output turns the stream button red whatever its flag; stopped
// there, the button returns to the flag's id.
TEST_F(OverlayNdi, TheStreamButtonIsRedWhileTheNdiOutputRuns)
{
    RtmpList* const popup = shown(std::make_unique<RtmpList>(core(), services()));
    auto* const stream = shown(std::make_unique<StreamButton>(core()));
    auto* const row = popup->ndiRow();
    ASSERT_NE(row, nullptr);
    auto* const start = row->findChild<ui::controls::FlatButton*>(QStringLiteral("streamButton"));
    ASSERT_NE(start, nullptr);
    stream->setHighlighted(true);

    test_support::moveCursorTo(row);
    test_support::pointerClick(start);
    ASSERT_TRUE(until([&] { return outputs().isNdiStarted(); }));
    ASSERT_TRUE(until([&] { return stream->activatedStateId() == 2; }));
    stream->setHighlighted(false);
    EXPECT_EQ(stream->activatedStateId(), 2);
    stream->setHighlighted(true);
    EXPECT_EQ(stream->activatedStateId(), 2);

    test_support::moveCursorTo(row);
    test_support::pointerClick(start);
    ASSERT_TRUE(until([&] { return !outputs().isNdiStarted(); }));
    ASSERT_TRUE(until([&] { return stream->activatedStateId() == 1; }));
}

} // namespace overlay_buttons_test
