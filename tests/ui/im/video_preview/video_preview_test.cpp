// The call above the chat on a real engine's call line to B: hidden without a call, noise and the loading dots
// while B's call connects, its height for the chat's width, kept with noise after a failed call and hidden after
// one that ended, hidden for another contact's chat, and the full-screen button opening B's call window once.

#include "tests/support/test_main.h"
#include "tests/ui/im/video_preview/call_widgets_fixture.h"
#include "ui/im/renderer/image_sample_renderer.h"
#include "ui/im/video_call/fullscreen_manager.h"
#include "ui/im/video_preview/video_preview.h"

#include <QSet>
#include <QTest>

VZ_USE_TEST_MAIN(interface_application);

namespace im_test {
namespace {

using core::facade::CallView;
using ui::im::VideoPreview;

class VideoPreviewOnEngine : public CallWidgetsFixture
{
protected:
    void TearDown() override
    {
        preview.reset();
        fullscreen.reset();
        CallWidgetsFixture::TearDown();
    }

    // A preview of 640 points by its height for that width (or 200 without a call) in a window of its own,
    // recording what it reports.
    void makePreview()
    {
        fullscreen = std::make_unique<ui::im::video_call::FullscreenManager>(&calls());
        preview = std::make_unique<VideoPreview>(&calls(), fullscreen.get());
        QObject::connect(preview.get(), &VideoPreview::videoCallStateChanged,
                         [this](int state, int status) { reported.emplace_back(state, status); });
    }

    void layOut()
    {
        int const width = static_cast<int>(640 * ratio());
        int const height = preview->hasHeightForWidth() ? preview->heightForWidth(width) : 200;
        preview->resize(width, height);
        settle();
    }

    bool waitShown(bool shown)
    {
        return waitFor([&] { return preview->isVisible() == shown && preview->isCallShown() == shown; });
    }

    QSet<QRgb> rendererColours() { return rowColours(*preview->renderer()->widget()); }

    std::unique_ptr<ui::im::video_call::FullscreenManager> fullscreen;
    std::unique_ptr<VideoPreview> preview;
    std::vector<std::pair<int, int>> reported;
};

TEST_F(VideoPreviewOnEngine, ShowsNoiseAndTheLoadingDotsWhileBsCallConnects)
{
    ASSERT_TRUE(signIn());
    makePreview();
    preview->setContact(contactB());
    EXPECT_FALSE(preview->isVisible());
    EXPECT_FALSE(preview->isCallShown());
    EXPECT_FALSE(preview->hasHeightForWidth());
    EXPECT_EQ(preview->heightForWidth(640), -1);
    EXPECT_EQ(preview->controlPanel(), nullptr);
    ASSERT_EQ(reported, (std::vector<std::pair<int, int>>{{CallView::NoCall, CallView::NoError}}));

    ASSERT_TRUE(placeCallToB());
    ASSERT_TRUE(waitShown(true));
    layOut();
    EXPECT_EQ(reported.back(), std::make_pair(int(CallView::Connecting), int(CallView::NoError)));
    EXPECT_TRUE(preview->hasHeightForWidth());
    ASSERT_NE(preview->controlPanel(), nullptr);
    EXPECT_TRUE(preview->controlPanel()->isLoadingAnimationShown());
    EXPECT_EQ(preview->controlPanel()->mode(), ui::im::video_call::ControlPanel::AlwaysVisible);
    EXPECT_EQ(preview->controlPanel()->findChild<QWidget*>(QStringLiteral("hangupButton")), nullptr);
    // The software back-end of the tests' engine: the painter renderer, filling the strip at 16:9.
    ASSERT_NE(dynamic_cast<ui::controls7::ImageSampleRenderer*>(preview->renderer()), nullptr);
    EXPECT_EQ(preview->renderer()->widget()->geometry(), preview->rendererRect());
    EXPECT_EQ(preview->renderer()->widget()->parentWidget(), preview.get());
    EXPECT_EQ(preview->controlPanel()->parentWidget(), preview->renderer()->widget());

    // Noise: grain of many greys, no picture of B.
    EXPECT_GT(rendererColours().size(), 10);
    // The 50 ms refresh keeps drawing it: the grain changes from one picture to the next.
    QImage const first = test_support::widgetPicture(*preview->renderer()->widget());
    ASSERT_TRUE(waitFor([&] { return test_support::widgetPicture(*preview->renderer()->widget()) != first; }, 2000));

    // Repeated reports keep the same bar and renderer.
    ui::im::video_call::ControlPanel* const panel = preview->controlPanel();
    preview->setContact(contactB());
    EXPECT_EQ(preview->controlPanel(), panel);
}

TEST_F(VideoPreviewOnEngine, AsksForItsHeightByTheWidthUpTo900Points)
{
    ASSERT_TRUE(signIn());
    makePreview();
    preview->setContact(contactB());
    ASSERT_TRUE(placeCallToB());
    ASSERT_TRUE(waitShown(true));

    double const r = ratio();
    int const maximum = static_cast<int>(900 * r);
    struct Case
    {
        int width;
        int height;
    } const cases[] = {
        {600, static_cast<int>((600 - 12) * 9.0 / 16.0)},
        {maximum - 1, static_cast<int>((maximum - 1 - 12) * 9.0 / 16.0)},
        {maximum, static_cast<int>((maximum - 12) * 9.0 / 16.0)},
        {maximum + 1, static_cast<int>((maximum - 12) * 9.0 / 16.0)},
        {3 * maximum, static_cast<int>((maximum - 12) * 9.0 / 16.0)},
        {13, 0},
    };
    for (Case const& c : cases)
        EXPECT_EQ(preview->heightForWidth(c.width), c.height) << c.width;

    // Wider than the maximum: the picture stays 16:9 at the maximum width, centred.
    preview->resize(2 * maximum, preview->heightForWidth(2 * maximum));
    settle();
    QRect const placed = preview->renderer()->widget()->geometry();
    EXPECT_EQ(placed, preview->rendererRect());
    EXPECT_NEAR(placed.width() * 9.0 / 16.0, placed.height(), 1.0);
    EXPECT_LE(placed.width(), maximum);
    EXPECT_NEAR(placed.center().x(), preview->width() / 2.0, 1.0);
    EXPECT_GE(placed.top(), 0);
    EXPECT_LE(placed.bottom(), preview->height() - 1);

    // Narrower: as wide as the strip, centred up and down.
    preview->resize(400, 400);
    settle();
    EXPECT_EQ(preview->renderer()->widget()->geometry(), QRect(0, 88, 400, 225));
}

TEST_F(VideoPreviewOnEngine, HidesWhenTheCallEndsAndKeepsNoiseWhenItFails)
{
    ASSERT_TRUE(signIn());
    makePreview();
    preview->setContact(contactB());
    ASSERT_TRUE(placeCallToB());
    ASSERT_TRUE(waitShown(true));
    QPointer<QWidget> const renderer = preview->renderer()->widget();

    ASSERT_TRUE(endCallOfB());
    ASSERT_TRUE(waitShown(false));
    EXPECT_EQ(reported.back(), std::make_pair(int(CallView::Ended), int(CallView::NoError)));
    EXPECT_EQ(preview->renderer(), nullptr);
    EXPECT_EQ(preview->controlPanel(), nullptr);
    EXPECT_FALSE(preview->hasHeightForWidth());
    ASSERT_TRUE(waitFor([&] { return renderer.isNull(); })) << "the renderer was not deleted";

    // The service refuses the next call: it ends failed, and the preview stays with the noise (no dots).
    addRules(QJsonArray{
        QJsonObject{{"command", "create_video_call"}, {"result", QJsonObject{{"status", "access_denied"}}}}});
    ASSERT_TRUE(calls().toggleCall(kB));
    ASSERT_TRUE(waitFor([&] {
        return !reported.empty() && reported.back() == std::make_pair(int(CallView::Ended), int(CallView::Failed));
    }));
    EXPECT_TRUE(preview->isVisible());
    ASSERT_TRUE(preview->isCallShown());
    EXPECT_FALSE(preview->controlPanel()->isLoadingAnimationShown());
    layOut();
    EXPECT_GT(rendererColours().size(), 10);
}

TEST_F(VideoPreviewOnEngine, AnotherContactsChatHidesBsCallAndReportsNoCall)
{
    ASSERT_TRUE(signIn());
    makePreview();
    preview->setContact(contactB());
    ASSERT_TRUE(placeCallToB());
    ASSERT_TRUE(waitShown(true));

    reported.clear();
    preview->setContact(messaging().contact(kOffline));
    EXPECT_FALSE(preview->isVisible());
    EXPECT_FALSE(preview->isCallShown());
    EXPECT_EQ(reported, (std::vector<std::pair<int, int>>{{CallView::NoCall, CallView::NoError}}));
    // B's call goes on; back in B's chat it shows again.
    EXPECT_TRUE(calls().isRunning(kB));
    preview->setContact(contactB());
    EXPECT_TRUE(preview->isCallShown());
    EXPECT_EQ(reported.back(), std::make_pair(int(CallView::Connecting), int(CallView::NoError)));

    // No chat at all: nothing shown, no call reported.
    preview->setContact(nullptr);
    EXPECT_FALSE(preview->isVisible());
    EXPECT_EQ(reported.back(), std::make_pair(int(CallView::NoCall), int(CallView::NoError)));
}

TEST_F(VideoPreviewOnEngine, TheFullScreenButtonOpensBsCallWindowOnce)
{
    ASSERT_TRUE(signIn());
    makePreview();
    preview->setContact(contactB());
    ASSERT_TRUE(placeCallToB());
    ASSERT_TRUE(waitShown(true));
    layOut();
    preview->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(preview.get()));
    settle();
    auto* const button =
        preview->controlPanel()->findChild<ui::controls::IconedButton*>(QStringLiteral("fullscreenButton"));
    ASSERT_NE(button, nullptr);
    test_support::pointerClick(button);
    ASSERT_TRUE(waitFor([&] { return fullscreen->windowCount() == 1; }));
    test_support::pointerClick(button);
    settle();
    EXPECT_EQ(fullscreen->windowCount(), 1);
}

} // namespace
} // namespace im_test
