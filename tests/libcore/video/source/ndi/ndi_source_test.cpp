// The NDI kind of layer source over the real explorer and a sender of the runtime's peer program: noise while it
// connects, the sender's counter through the layer's own crop once it receives, failed once the explorer is gone.

#include "libcore/media/ndi/find/explorer.h"
#include "libcore/video/helpers/painter.h"
#include "libcore/video/source/info/ndi_source_info.h"
#include "libcore/video/source/ndi_source.h"
#include "tests/libcore/media/ndi/ndi_test_support.h"
#include "tests/support/eventually.h"
#include "tests/support/pictures.h"
#include "tests/support/test_main.h"

#include <QImage>
#include <QSet>

#include <gtest/gtest.h>

VZ_USE_TEST_MAIN(ndi_network);

namespace ndi_source_test {

using core::media::ndi::Explorer;
using core::video::source::NDISource;
using core::video::source::Source;
using core::video::source::info::NDISourceInfo;

QRectF const kTarget(0, 0, 320, 240);

// What one draw of the source paints over a white canvas.
struct Drawn
{
    QImage image;
    QSizeF sourceSize;
    QRect painted;
};

Drawn draw(NDISource& source)
{
    Drawn drawn{QImage(320, 240, QImage::Format_ARGB32_Premultiplied), QSizeF(), QRect()};
    drawn.image.fill(Qt::white);
    core::video::helpers::Painter painter(&drawn.image);
    source.draw(&painter, kTarget, &drawn.sourceSize, &drawn.painted);
    return drawn;
}

// Noise has many colours; a picture of the counter or a white canvas few.
bool isNoise(QImage const& image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7)
            colours.insert(image.pixel(x, y));
    return colours.size() > 20;
}

class NdiSourceTest : public ::testing::Test
{
protected:
    void SetUp() override { Explorer::initialize(&m_core); }
    void TearDown() override
    {
        if (Explorer::instance())
            Explorer::deinitialize();
    }

    ndi_test::SoftwareCore m_core;
};

TEST_F(NdiSourceTest, ConnectingDrawsNoiseThenTheCounterThroughItsOwnCrop)
{
    std::string const name = ndi_test::uniqueName("Layer");
    auto const info = QSharedPointer<NDISourceInfo>::create(QString::fromStdString(name));
    NDISource source(&m_core, info, 3);
    EXPECT_EQ(source.state(), Source::Loading) << "no sender yet: connecting";
    EXPECT_TRUE(source.hasAudio());
    EXPECT_EQ(source.currentFrame(), nullptr);
    Drawn const connecting = draw(source);
    EXPECT_TRUE(isNoise(connecting.image));
    test_support::keepPicture(connecting.image, QStringLiteral("ndi-source-connecting"));

    ndi_test::Peer sender({"send", "--name", name, "--fps", "30", "--start", "100"});
    ASSERT_TRUE(test_support::eventually([&] { return source.state() == Source::Ready; }, 8000)) << sender.log();
    ASSERT_TRUE(test_support::eventually([&] { return source.currentFrame() != nullptr; }, 4000));
    EXPECT_EQ(source.frameSize(), QSize(-1, -1)) << "whatever it receives";

    Drawn const whole = draw(source);
    test_support::keepPicture(whole.image, QStringLiteral("ndi-source-counter"));
    int const first = ndi_test::counterOf(whole.image);
    EXPECT_GE(first, 100);
    EXPECT_EQ(whole.sourceSize, QSizeF(320, 240)) << "the sender's whole picture";
    EXPECT_TRUE(test_support::eventually([&] { return ndi_test::counterOf(draw(source).image) > first + 3; }, 4000))
        << "the counter rises in the layer";

    // The crop is the layer's own and is kept in its descriptor.
    source.setCroppedRect(QRectF(0.5, 0, 0.5, 1));
    EXPECT_EQ(info->cropInfo()->croppedRect(), QRectF(0.5, 0, 0.5, 1));
    Drawn const cropped = draw(source);
    test_support::keepPicture(cropped.image, QStringLiteral("ndi-source-cropped"));
    EXPECT_EQ(cropped.sourceSize, QSizeF(160, 240));
    EXPECT_EQ(ndi_test::counterOf(cropped.image), -1) << "half the counter is no counter";
    // The right half, kept in its proportions: it begins with a bit cell and ends in the closing white cell, next
    // to which lies the black one before it.
    ASSERT_EQ(cropped.painted.size(), QSize(160, 240));
    EXPECT_GT(qGray(cropped.image.pixel(cropped.painted.right() - 2, 120)), 190);
    EXPECT_LT(qGray(cropped.image.pixel(cropped.painted.right() - 2 - 16, 120)), 60);

    source.pause();
    EXPECT_TRUE(source.isPaused());
    EXPECT_EQ(source.currentFrame(), nullptr) << "no frames while paused";
    source.play();
    EXPECT_FALSE(source.isPaused());
    EXPECT_TRUE(test_support::eventually([&] { return source.currentFrame() != nullptr; }, 4000));
}

// Without the explorer, and once it is gone, the layer fails and shows noise; the source still goes cleanly.
TEST_F(NdiSourceTest, FailsWithoutTheExplorer)
{
    auto const info = QSharedPointer<NDISourceInfo>::create(QString::fromStdString(ndi_test::uniqueName("Gone")));
    auto source = std::make_unique<NDISource>(&m_core, info, 4);
    EXPECT_EQ(source->state(), Source::Loading);
    Explorer::deinitialize();
    EXPECT_EQ(source->state(), Source::Failed) << "its receiver went with the explorer";
    EXPECT_FALSE(source->hasAudio());
    EXPECT_TRUE(isNoise(draw(*source).image));
    float sound[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    source->readAudio(sound, 2);
    EXPECT_EQ(sound[3], 0.5f);
    source.reset();

    NDISource orphan(&m_core, info, 5);
    EXPECT_EQ(orphan.state(), Source::Failed) << "made while there is no explorer";
    EXPECT_EQ(orphan.frameSize(), QSize(-1, -1));
    EXPECT_TRUE(isNoise(draw(orphan).image));
}

} // namespace ndi_source_test
