// B's pictures that a call window must cope with, from B as a real WebRTC peer: an odd size, a size changed in the
// middle of the call, no pictures at all for a while, and 3840x2160 at 60 a second. B's window and the chat's
// preview both fit each picture into their area with its aspect kept, centred, and show the noise (without the
// loading dots, which belong to a call that connects) once B's pictures stop; 4K pictures leave the memory flat.

#include "tests/support/peak_memory.h"
#include "tests/support/test_main.h"
#include "tests/ui/im/call_peer/call_peer_fixture.h"
#include "ui/im/video_preview/video_preview.h"

#include <QElapsedTimer>

#include <cmath>
#include <iostream>
#include <optional>
#include <sstream>

VZ_USE_TEST_MAIN(interface_application);

namespace im_test {
namespace {

using Item = ui::controls7::SampleRendererItem;

// B's pictures come to the desktop padded to even sizes (webrtc_call_peer.py): what it decodes of a picture B made.
QSize decodedSize(QSize const& made)
{
    return QSize(made.width() + made.width() % 2, made.height() + made.height() % 2);
}

// Why the item is not B's picture of that decoded size fitted into the area (aspect kept, filling the area in one
// direction, centred, each within a pixel of rounding); empty when it is.
std::string misfit(Item const& item, QSize const& decoded, QSize const& area)
{
    QRectF const r = item.rect;
    std::ostringstream why;
    if (item.kind != Item::Sample || !item.sample) {
        why << "no picture (kind " << item.kind << ")";
        return why.str();
    }
    why << item.sample->size().width() << "x" << item.sample->size().height() << " at " << r.x() << "," << r.y() << " "
        << r.width() << "x" << r.height() << " in " << area.width() << "x" << area.height() << ": ";
    if (item.sample->size() != decoded) {
        why << "decoded size not " << decoded.width() << "x" << decoded.height();
        return why.str();
    }
    double const aspect = double(decoded.width()) / decoded.height();
    bool const fillsWidth = std::abs(r.width() - area.width()) <= 1;
    bool const fillsHeight = std::abs(r.height() - area.height()) <= 1;
    if (!fillsWidth && !fillsHeight)
        return why.str() + "fills neither the width nor the height";
    if (fillsWidth && std::abs(r.height() - r.width() / aspect) > 1.5)
        return why.str() + "aspect not kept";
    if (fillsHeight && std::abs(r.width() - r.height() * aspect) > 1.5)
        return why.str() + "aspect not kept";
    if (r.left() < 0 || r.top() < 0 || r.right() > area.width() + 1 || r.bottom() > area.height() + 1)
        return why.str() + "outside the area";
    if (std::abs(r.left() - (area.width() - r.right())) > 1 || std::abs(r.top() - (area.height() - r.bottom())) > 1)
        return why.str() + "not centred";
    return {};
}

// The noise over the whole area (a rectangle that is empty or the area itself).
bool isNoise(Item const& item, QSize const& area)
{
    return item.kind == Item::Noise && (item.rect.isEmpty() || item.rect == QRectF(QPointF(), QSizeF(area)));
}

// B's frame counter, read from the blocks of its top row in a CPU picture (40 pixels a block at any size).
std::optional<unsigned> counterOf(std::shared_ptr<core::media::IVideoSample> const& sample)
{
    auto const image = std::dynamic_pointer_cast<core::media::ImageSample>(sample);
    if (!image || image->image().width() < 16 * 40 || image->image().height() < 40)
        return std::nullopt;
    unsigned counter = 0;
    for (int bit = 0; bit < 16; ++bit)
        if (image->image().pixelColor(bit * 40 + 20, 20).lightness() > 128)
            counter |= 1u << bit;
    return counter;
}

class PeerPicturesBase : public CallPeerFixture
{
protected:
    void TearDown() override
    {
        preview.reset();
        CallPeerFixture::TearDown();
    }

    // B's call connected with B's pictures of that size and rate, B's window open through the manager and, with
    // withPreview, the chat's preview of the call as well.
    void connectAndShow(QSize const& size, int fps, bool withPreview)
    {
        ASSERT_NO_FATAL_FAILURE(
            connectBsCall({"--size", QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString(),
                           "--fps", std::to_string(fps)}));
        manager = std::make_unique<ui::im::video_call::FullscreenManager>(&calls());
        manager->showInFullscreenWindow(kB, contactB());
        ASSERT_NE(window(), nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window()));
        if (!withPreview)
            return;
        preview = std::make_unique<ui::im::VideoPreview>(&calls(), manager.get());
        preview->setContact(contactB());
        ASSERT_TRUE(spin([&] { return preview->isCallShown(); }));
        int const width = px(640);
        preview->resize(width, preview->heightForWidth(width));
        preview->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(preview.get()));
    }

    QSize previewArea() const { return preview->renderer()->widget()->size(); }
    Item previewItem() const { return preview->renderer()->preparer(previewArea()).value(0); }
    Item windowItem() const { return items().value(0); }

    // Waits until the window, and the preview when there is one, show B's picture of that decoded size fitted;
    // empty then, else why the last look found either not fitted.
    std::string awaitFitted(QSize const& decoded)
    {
        std::string why;
        auto const fitted = [&] {
            why = misfit(windowItem(), decoded, area());
            if (!why.empty()) {
                why = "window: " + why;
                return false;
            }
            why = preview ? misfit(previewItem(), decoded, previewArea()) : std::string();
            if (!why.empty())
                why = "preview: " + why;
            return why.empty();
        };
        return spin(fitted, 20000) ? std::string() : why;
    }

    // Waits until the window, and the preview when there is one, show the noise over their whole area.
    bool awaitNoise()
    {
        return spin(
            [&] { return isNoise(windowItem(), area()) && (!preview || isNoise(previewItem(), previewArea())); },
            20000);
    }

    void keepBoth(QString const& state)
    {
        keepInBothThemes(state, QStringLiteral("100"));
        if (!preview)
            return;
        for (auto const& theme : test_support::standardThemes()) {
            application->themeManager()->load(ui::common::theme::standardThemePath(theme.theme));
            settle();
            preview->renderer()->updateView();
            QApplication::processEvents();
            test_support::keepWidgetPicture(*preview,
                                            QStringLiteral("im_call_preview_%1_%2_100").arg(state, theme.name));
        }
    }

    std::unique_ptr<ui::im::VideoPreview> preview;
};

class PeerPictures : public PeerPicturesBase
{
};

// B's pictures of an odd size, then of another aspect mid-call, then none for a while, then again: the window and
// the preview fit each size as it comes, show the noise without the loading dots while nothing comes, and B's
// picture again once it comes back.
TEST_F(PeerPictures, OddAndChangingSizesAreFittedAndStoppedPicturesShowNoise)
{
    if (test_support::runInPrivateNetwork({false, 55000}))
        return;
    ASSERT_NO_FATAL_FAILURE(connectAndShow(QSize(641, 481), 30, true));

    std::string why = awaitFitted(decodedSize(QSize(641, 481)));
    EXPECT_EQ(why, "") << "641x481";
    keepBoth(QStringLiteral("peer_odd_size"));

    peer->send(QJsonObject{{"size", QJsonArray{960, 400}}});
    why = awaitFitted(QSize(960, 400));
    EXPECT_EQ(why, "") << "960x400 after the resize";

    peer->send(QJsonObject{{"sending", false}});
    ASSERT_TRUE(awaitNoise()) << "B sends no pictures, yet: window " << misfit(windowItem(), QSize(), area())
                              << "; preview " << misfit(previewItem(), QSize(), previewArea());
    EXPECT_EQ(messaging().callState(kB), core::facade::Messaging::CallConnected);
    EXPECT_FALSE(bar()->isLoadingAnimationShown()) << "the window's loading dots on a connected call";
    EXPECT_FALSE(preview->controlPanel()->isLoadingAnimationShown())
        << "the preview's loading dots on a connected call";
    keepBoth(QStringLiteral("peer_no_pictures"));

    peer->send(QJsonObject{{"sending", true}});
    why = awaitFitted(QSize(960, 400));
    EXPECT_EQ(why, "") << "B's pictures back";
}

class PeerPictures4K : public PeerPicturesBase
{
};

// B's pictures at 3840x2160, 60 a second (or as many as B's encoder keeps up with): the window fits them, and the
// process's memory stays flat once the first of them have come (the pools of pictures are made then).
TEST_F(PeerPictures4K, UltraHighDefinitionIsFittedAndMemoryStaysFlat)
{
    if (test_support::runInPrivateNetwork({false, 55000}))
        return;
    QSize const size(3840, 2160);
    ASSERT_NO_FATAL_FAILURE(connectAndShow(size, 60, false));
    std::string const why = awaitFitted(size);
    ASSERT_EQ(why, "");

    // B's counter as the window shows it, after the given number of B's pictures beyond the one shown now.
    auto const shownAfter = [&](unsigned pictures) -> std::optional<unsigned> {
        std::optional<unsigned> const start = counterOf(windowItem().sample);
        if (!start)
            return std::nullopt;
        std::optional<unsigned> now;
        if (!spin(
                [&] {
                    now = counterOf(windowItem().sample);
                    return now && *now >= *start + pictures;
                },
                30000))
            return std::nullopt;
        return now;
    };

    // The first seconds fill the pools; what is resident then is the ground.
    ASSERT_TRUE(shownAfter(30)) << "B's 4K pictures do not come";
    long long const ground = test_support::residentKiB();
    QElapsedTimer measured;
    measured.start();
    std::optional<unsigned> const first = counterOf(windowItem().sample);
    std::optional<unsigned> const last = shownAfter(200);
    ASSERT_TRUE(first && last) << "B's 4K pictures stopped";
    long long const after = test_support::residentKiB();
    double const seconds = measured.elapsed() / 1000.0;
    std::cout << "4K: " << (*last - *first) << " of B's pictures in " << seconds << " s (" << (*last - *first) / seconds
              << " a second); resident " << ground / 1024 << " MiB, then " << after / 1024 << " MiB\n";
    EXPECT_LT(after - ground, 150 * 1024) << "resident " << ground << " KiB, then " << after << " KiB";
    EXPECT_EQ(misfit(windowItem(), size, area()), "");
}

} // namespace
} // namespace im_test
