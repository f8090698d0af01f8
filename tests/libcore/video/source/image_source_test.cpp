#include "libcore/media/i_video_sample.h"
#include "libcore/media/image_sample.h"
#include "libcore/video/helpers/band_pool.h"
#include "libcore/video/helpers/deferred_canvas.h"
#include "libcore/video/helpers/painter.h"
#include "libcore/video/source/image_source.h"
#include "libcore/video/source/info/crop_info.h"
#include "libcore/video/source/info/image_info.h"

#include "tests/libcore/video/source/source_test_support.h"
#include "tests/support/frame_compare.h"
#include "tests/support/log_capture.h"
#include "tests/support/peak_memory.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_files.h"
#include "tests/support/test_main.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QThreadPool>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

VZ_USE_TEST_MAIN(gui_application);

namespace image_source_test {

using core::video::RenderType;
using core::video::source::Image;
using core::video::source::Source;
using source_test::GpuContext;
using source_test::TestCore;
namespace info = core::video::source::info;
namespace render = core::video::render;

QRgb const red = qRgb(255, 0, 0);
QRgb const green = qRgb(0, 255, 0);
QRgb const blue = qRgb(0, 0, 255);

// Hands the loaded frames over as the owning thread's event loop would, for at most ten seconds.
void waitForLoad(Image const& source)
{
    QElapsedTimer timer;
    timer.start();
    while (source.state() == Source::Loading && timer.elapsed() < 10000) {
        QThreadPool::globalInstance()->waitForDone(20);
        QCoreApplication::processEvents();
    }
}

std::unique_ptr<Image> loadedImage(TestCore& core, QString const& path, Image::Limits limits = {})
{
    auto source = std::make_unique<Image>(&core, QSharedPointer<info::ImageInfo>::create(path), 3, limits);
    waitForLoad(*source);
    return source;
}

// 16 x 8: the left half red, the right half blue.
QImage halvesPicture()
{
    QImage picture(16, 8, QImage::Format_RGB32);
    picture.fill(red);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = picture.width() / 2; x < picture.width(); ++x)
            picture.setPixel(x, y, blue);
    return picture;
}

QString savedPicture(test_support::TempFolder const& folder, QImage const& picture, char const* name)
{
    QString const path = QString::fromStdString((folder.path() / name).string());
    EXPECT_TRUE(picture.save(path)) << path.toStdString();
    return path;
}

// An animated GIF of 8 x 4 frames of one colour each, red, green and blue in that order, with these delays in
// hundredths of a second.
QString animatedGif(test_support::TempFolder const& folder, std::vector<int> const& delays, char const* name,
                    QSize size = QSize(8, 4))
{
    char const* const colours[] = {"red", "lime", "blue"};
    QStringList arguments;
    for (std::size_t i = 0; i < delays.size(); ++i) {
        arguments << "-delay" << QString::number(delays[i]) << "-size"
                  << QStringLiteral("%1x%2").arg(size.width()).arg(size.height())
                  << QStringLiteral("xc:%1").arg(colours[i % 3]);
    }
    QString const path = QString::fromStdString((folder.path() / name).string());
    arguments << "-loop"
              << "0" << path;
    test_support::runProgram("convert", arguments);
    return path;
}

QImage canvas(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

struct Drawn
{
    QImage image;
    QSizeF sourceSize;
    QRect painted;
};

Drawn drawOnce(Source& source, QSize canvasSize = QSize(16, 8))
{
    Drawn drawn{canvas(canvasSize), QSizeF(-1, -1), QRect()};
    core::video::helpers::Painter painter(&drawn.image);
    source.draw(&painter, QRectF(QPointF(0, 0), QSizeF(canvasSize)), &drawn.sourceSize, &drawn.painted);
    return drawn;
}

// 0 for red, 1 for green, 2 for blue, -1 for anything else, at the canvas's centre.
int frameShown(QImage const& image)
{
    QRgb const pixel = image.pixel(image.width() / 2, image.height() / 2);
    QRgb const frames[] = {red, green, blue};
    for (int i = 0; i < 3; ++i)
        if (pixel == frames[i])
            return i;
    return -1;
}

bool near(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) < 40 && std::abs(qGreen(a) - qGreen(b)) < 40 &&
           std::abs(qBlue(a) - qBlue(b)) < 40;
}

// Whether the source draws anything over the layer for the user.
bool drawsForUser(Source& source)
{
    QImage overlay(200, 60, QImage::Format_RGB32);
    overlay.fill(Qt::black);
    QImage const untouched = overlay.copy();
    {
        QPainter painter(&overlay);
        source.drawForUser(&painter, QRectF(0, 0, 200, 60));
    }
    return overlay != untouched;
}

std::uint32_t crc32Of(QByteArray const& bytes)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (char c : bytes) {
        crc ^= std::uint8_t(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A small PNG whose header announces a picture of width x height: decoding it would need that much memory, and
// its pixel data is far too short for it, so only a check made before decoding can tell it is too large.
QByteArray pngAnnouncing(test_support::TempFolder const& folder, int width, int height)
{
    QByteArray png = test_support::readFile(savedPicture(folder, halvesPicture(), "small.png"));
    // Signature (8), chunk length (4), "IHDR" (4), width and height, big-endian, then the chunk's CRC at 29.
    auto const putBigEndian = [&png](int at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i)
            png[at + i] = char((value >> (24 - 8 * i)) & 0xFF);
    };
    putBigEndian(16, std::uint32_t(width));
    putBigEndian(20, std::uint32_t(height));
    putBigEndian(29, crc32Of(png.mid(12, 17)));
    return png;
}

TEST(ImageSourceTest, AStillImageIsOneFrameUploadedOnFirstDrawAndNeverStepped)
{
    test_support::TempFolder folder;
    QString const path = savedPicture(folder, halvesPicture(), "halves.png");
    TestCore core;
    auto source = std::make_unique<Image>(&core, QSharedPointer<info::ImageInfo>::create(path), 3);
    std::int64_t now = 0;
    source->setFrameClock([&now] { return now; });
    EXPECT_EQ(source->state(), Source::Loading);
    waitForLoad(*source);
    ASSERT_EQ(source->state(), Source::Ready);

    // Nothing is uploaded before the first draw.
    EXPECT_FALSE(source->currentFrame());
    EXPECT_EQ(source->frameSize(), QSize(0, 0));

    source->play();
    Drawn const first = drawOnce(*source);
    EXPECT_EQ(first.sourceSize, QSizeF(16, 8));
    EXPECT_EQ(first.painted, QRect(0, 0, 16, 8));
    EXPECT_EQ(first.image.pixel(2, 4), red);
    EXPECT_EQ(first.image.pixel(13, 4), blue);
    std::shared_ptr<core::media::IVideoSample> const sample = source->currentFrame();
    ASSERT_TRUE(sample);
    EXPECT_EQ(source->frameSize(), QSize(16, 8));

    // However much time passes, the one frame stays and is not uploaded again.
    for (std::int64_t at : {1000, 60000, 3600000}) {
        now = at;
        Drawn const later = drawOnce(*source);
        EXPECT_EQ(later.image, first.image);
        EXPECT_EQ(source->currentFrame(), sample);
    }
    EXPECT_FALSE(source->hasAudio());
    EXPECT_TRUE(source->errorMessage().isEmpty());
}

TEST(ImageSourceTest, TheCropShowsItsPartAndReportsItsSize)
{
    test_support::TempFolder folder;
    QString const path = savedPicture(folder, halvesPicture(), "halves.png");
    TestCore core;
    auto const descriptor = QSharedPointer<info::ImageInfo>::create(path);
    descriptor->cropInfo()->setCroppedRect(QRectF(0.5, 0, 0.5, 1));
    Image source(&core, descriptor, 3);
    waitForLoad(source);
    EXPECT_EQ(source.croppedRect(), QRectF(0.5, 0, 0.5, 1));

    Drawn const right = drawOnce(source, QSize(8, 8));
    EXPECT_EQ(right.sourceSize, QSizeF(8, 8));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(right.image.pixel(x, y), blue) << x << ", " << y;
    // The frame itself stays whole.
    EXPECT_EQ(source.frameSize(), QSize(16, 8));

    // Changed through the source, the crop lands in the descriptor, which is saved with the playlist.
    source.setCroppedRect(QRectF(0, 0, 0.25, 0.5));
    EXPECT_EQ(descriptor->cropInfo()->croppedRect(), QRectF(0, 0, 0.25, 0.5));
    Drawn const corner = drawOnce(source, QSize(8, 8));
    EXPECT_EQ(corner.sourceSize, QSizeF(4, 4));
    EXPECT_EQ(corner.image.pixel(4, 4), red);
}

// Each frame is drawn, then the animation steps once its delay has passed by more than the delay: one frame at
// most per draw, looping after the last.
TEST(ImageSourceTest, AnAnimationStepsByItsOwnDelaysAtMostOneFramePerDraw)
{
    struct Run
    {
        int draws;
        int frame;
    };
    struct Case
    {
        char const* name;
        std::vector<int> delays; // hundredths of a second
        int periodNumerator;     // milliseconds between draws, as a fraction
        int periodDenominator;
        std::vector<Run> shown;
    };
    Case const cases[] = {
        // 100 ms frames drawn at 30 a second: a step about every fourth draw.
        {"100 ms at 30 fps", {10, 10, 10}, 1000, 30, {{5, 0}, {4, 1}, {4, 2}, {4, 0}, {4, 1}}},
        // Drawn once a second, every draw after the first is late for its frame, and yet it steps one frame per
        // draw.
        {"100 ms at 1 fps", {10, 10, 10}, 1000, 1, {{2, 0}, {1, 1}, {1, 2}, {1, 0}, {1, 1}}},
        // Each frame keeps its own delay, in file order: 100, 300 and 100 ms, drawn every 10 ms.
        {"100/300/100 ms at 100 fps", {10, 30, 10}, 10, 1, {{12, 0}, {31, 1}, {11, 2}, {11, 0}, {3, 1}}},
    };
    test_support::TempFolder folder;
    int fileNumber = 0;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        std::string const name = "anim" + std::to_string(++fileNumber) + ".gif";
        QString const path = animatedGif(folder, c.delays, name.c_str());
        TestCore core;
        Image source(&core, QSharedPointer<info::ImageInfo>::create(path), 3);
        std::int64_t now = 0;
        source.setFrameClock([&now] { return now; });
        waitForLoad(source);
        ASSERT_EQ(source.state(), Source::Ready);
        source.play();

        std::string expected;
        for (Run const& run : c.shown)
            expected += std::string(std::size_t(run.draws), char('0' + run.frame));
        std::string seen;
        for (std::size_t k = 0; k < expected.size(); ++k) {
            now = std::int64_t(k) * c.periodNumerator / c.periodDenominator;
            seen += char('0' + frameShown(drawOnce(source, QSize(8, 4)).image));
        }
        EXPECT_EQ(seen, expected);
    }
}

TEST(ImageSourceTest, WhilePausedTheAnimationStaysOnItsFrame)
{
    test_support::TempFolder folder;
    QString const path = animatedGif(folder, {10, 10, 10}, "anim.gif");
    TestCore core;
    Image source(&core, QSharedPointer<info::ImageInfo>::create(path), 3);
    std::int64_t now = 0;
    source.setFrameClock([&now] { return now; });
    waitForLoad(source);
    ASSERT_EQ(source.state(), Source::Ready);

    // Paused from construction.
    ASSERT_TRUE(source.isPaused());
    for (int k = 0; k < 5; ++k) {
        now += 1000;
        EXPECT_EQ(frameShown(drawOnce(source, QSize(8, 4)).image), 0) << k;
    }

    source.play();
    now += 1000;
    EXPECT_EQ(frameShown(drawOnce(source, QSize(8, 4)).image), 0);
    // Stepped after that draw; the new frame waits for its upload, so the current frame is still the first.
    std::shared_ptr<core::media::IVideoSample> const firstFrame = source.currentFrame();
    ASSERT_TRUE(firstFrame);
    EXPECT_EQ(frameShown(drawOnce(source, QSize(8, 4)).image), 1);
    EXPECT_NE(source.currentFrame(), firstFrame);

    source.pause();
    for (int k = 0; k < 5; ++k) {
        now += 1000;
        EXPECT_EQ(frameShown(drawOnce(source, QSize(8, 4)).image), 1) << k;
    }
    source.play();
    now += 1000;
    drawOnce(source, QSize(8, 4));
    EXPECT_EQ(frameShown(drawOnce(source, QSize(8, 4)).image), 2);
}

// The JPEG is stored lying on its side, tagged to be turned a quarter clockwise: the left half (red) is the top.
TEST(ImageSourceTest, AnOrientationTagIsApplied)
{
    test_support::TempFolder folder;
    QString const path = QString::fromStdString((folder.path() / "photo.jpg").string());
    test_support::runProgram(
        "convert", {"-size", "16x16", "xc:red", "-size", "16x16", "xc:blue", "+append", "-quality", "95", path});
    test_support::runProgram("exiftool", {"-overwrite_original", "-n", "-Orientation=6", path});
    ASSERT_EQ(test_support::runProgram("exiftool", {"-s3", "-n", "-Orientation", path}).trimmed(), QByteArray("6"));

    TestCore core;
    auto const source = loadedImage(core, path);
    ASSERT_EQ(source->state(), Source::Ready);
    Drawn const drawn = drawOnce(*source, QSize(16, 32));
    EXPECT_EQ(drawn.sourceSize, QSizeF(16, 32));
    EXPECT_EQ(source->frameSize(), QSize(16, 32));
    EXPECT_TRUE(near(drawn.image.pixel(8, 6), red)) << std::hex << drawn.image.pixel(8, 6);
    EXPECT_TRUE(near(drawn.image.pixel(8, 26), blue)) << std::hex << drawn.image.pixel(8, 26);
}

// Each pipeline gets its frame in its own form: an image for the software one, the UI context's samples in the
// back-end's byte order for the others; a frame is uploaded once, however often it is drawn or looped.
TEST(ImageSourceTest, EachPipelineUploadsEachFrameOnceInItsOwnForm)
{
    struct Case
    {
        char const* name;
        RenderType renderType;
        render::Type contextType;
    };
    Case const cases[] = {
        {"software", RenderType::Software, render::Type::OpenGL},
        {"OpenGL", RenderType::OpenGL, render::Type::OpenGL},
        {"Metal", RenderType::Metal, render::Type::Metal},
    };
    test_support::TempFolder folder;
    QString const still = savedPicture(folder, halvesPicture(), "halves.png");
    QString const animation = animatedGif(folder, {10, 10, 10}, "anim.gif");
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        GpuContext context(c.contextType);
        TestCore core(c.renderType, &context);
        auto const stillSource = loadedImage(core, still);
        Drawn const drawn = drawOnce(*stillSource);
        EXPECT_EQ(drawn.image.pixel(2, 4), red);
        EXPECT_EQ(drawn.image.pixel(13, 4), blue);
        drawOnce(*stillSource);

        auto const animated = loadedImage(core, animation);
        std::int64_t now = 0;
        animated->setFrameClock([&now] { return now; });
        animated->play();
        std::string seen;
        for (int k = 0; k < 7; ++k, now += 1000)
            seen += char('0' + frameShown(drawOnce(*animated, QSize(8, 4)).image));
        EXPECT_EQ(seen, "0012012");

        std::size_t const expectedSamples = c.renderType == RenderType::Software ? 0 : 1 + 3;
        EXPECT_EQ(context.gpuFactory().samples.size(), expectedSamples);
    }
}

// A GPU pipeline without a UI context has nowhere to upload to: noise, and no frame.
TEST(ImageSourceTest, WithoutAContextToUploadToAGpuPipelineShowsNoise)
{
    test_support::TempFolder folder;
    QString const path = savedPicture(folder, halvesPicture(), "halves.png");
    TestCore core(RenderType::Metal, nullptr);
    auto const source = loadedImage(core, path);
    ASSERT_EQ(source->state(), Source::Ready);
    for (int k = 0; k < 2; ++k) {
        Drawn const drawn = drawOnce(*source);
        EXPECT_EQ(drawn.painted, QRect(0, 0, 16, 8));
        EXPECT_FALSE(source->currentFrame());
    }
}

TEST(ImageSourceTest, AnUnreadableFileFailsWithTheInvalidSourceMessage)
{
    test_support::TempFolder folder;
    QByteArray const png = test_support::readFile(savedPicture(folder, halvesPicture(), "good.png"));
    struct Case
    {
        char const* name;
        // Null for no file at all.
        QByteArray const* contents;
    };
    QByteArray const empty;
    QByteArray const garbage = test_support::randomBytes(4096);
    // The signature and the header, nothing of the pixels.
    QByteArray const headerOnly = png.left(33);
    QByteArray const pngTail = png.mid(8);
    Case const cases[] = {
        {"missing.png", nullptr},    {"empty.png", &empty},          {"garbage.png", &garbage},
        {"header.png", &headerOnly}, {"no-signature.png", &pngTail}, {"garbage.gif", &garbage},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        QString const path = QString::fromStdString((folder.path() / c.name).string());
        if (c.contents) {
            ASSERT_TRUE(test_support::writeFile(path, *c.contents));
        }
        TestCore core;
        Image source(&core, QSharedPointer<info::ImageInfo>::create(path), 3);
        EXPECT_EQ(source.state(), Source::Loading);
        waitForLoad(source);
        EXPECT_EQ(source.state(), Source::Failed);

        Drawn const drawn = drawOnce(source);
        EXPECT_EQ(drawn.painted, QRect(0, 0, 16, 8)); // the noise
        EXPECT_EQ(drawn.sourceSize, QSizeF(-1, -1));
        EXPECT_FALSE(source.currentFrame());
        EXPECT_EQ(source.frameSize(), QSize(0, 0));
        EXPECT_EQ(source.errorMessage(), QStringLiteral("Invalid source"));
        EXPECT_TRUE(drawsForUser(source));
        // Failed for good.
        source.play();
        drawOnce(source);
        EXPECT_EQ(source.state(), Source::Failed);
    }
}

// Files whose decoded frames would pass the limits are refused as a whole, before the frame that crosses them is
// decoded, and the user is told why.
TEST(ImageSourceTest, AFileBeyondTheDecodingLimitsIsRefused)
{
    test_support::TempFolder folder;
    auto const png = [&](int width, int height, char const* name) {
        QImage picture(width, height, QImage::Format_RGB32);
        picture.fill(red);
        return savedPicture(folder, picture, name);
    };
    QString const announcing = QString::fromStdString((folder.path() / "announcing.png").string());
    ASSERT_TRUE(test_support::writeFile(announcing, pngAnnouncing(folder, 30000, 30000)));
    // Three 10 x 10 frames: 400 bytes each decoded.
    QString const gif = animatedGif(folder, {10, 10, 10}, "three.gif", QSize(10, 10));

    struct Case
    {
        char const* name;
        QString path;
        Image::Limits limits;
        bool refused;
    };
    Image::Limits const defaults;
    Case const cases[] = {
        {"20000 x 10", png(20000, 10, "wide.png"), defaults, true},
        {"10 x 20000", png(10, 20000, "tall.png"), defaults, true},
        {"16384 x 1", png(16384, 1, "widest.png"), defaults, false},
        {"16385 x 1", png(16385, 1, "too-wide.png"), defaults, true},
        {"header of 30000 x 30000", announcing, defaults, true},
        {"three frames past 1000 bytes", gif, {16384, 1000}, true},
        {"three frames in exactly 1200 bytes", gif, {16384, 1200}, false},
        {"frames past a side of 9", gif, {9, defaults.maxDecodedBytes}, true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        TestCore core;
        std::unique_ptr<Image> source;
        auto const records = test_support::recordsLoggedBy([&] { source = loadedImage(core, c.path, c.limits); });
        if (!c.refused) {
            EXPECT_EQ(source->state(), Source::Ready);
            EXPECT_TRUE(source->errorMessage().isEmpty());
            continue;
        }
        EXPECT_EQ(source->state(), Source::Failed);
        EXPECT_EQ(source->errorMessage(), QStringLiteral("The image is too large to show"));
        Drawn const drawn = drawOnce(*source);
        EXPECT_EQ(drawn.painted, QRect(0, 0, 16, 8));
        EXPECT_FALSE(source->currentFrame());
        EXPECT_TRUE(drawsForUser(*source));

        // The log names the file, so that the user's report can be traced.
        ASSERT_EQ(records.size(), 1u);
        EXPECT_NE(records[0].text.find(QFileInfo(c.path).fileName().toStdString()), std::string::npos)
            << records[0].text;
    }
}

TEST(ImageSourceTest, TheFramesAreTakenOverOnlyOnTheOwningThread)
{
    test_support::TempFolder folder;
    QString const path = savedPicture(folder, halvesPicture(), "halves.png");
    TestCore core;
    Image source(&core, QSharedPointer<info::ImageInfo>::create(path), 3);
    // The decoding is done, but until the owning thread's events run the frames are not the source's.
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_EQ(source.state(), Source::Loading);
    EXPECT_EQ(drawOnce(source).painted, QRect(0, 0, 16, 8));
    EXPECT_FALSE(source.currentFrame());
    QCoreApplication::processEvents();
    EXPECT_EQ(source.state(), Source::Ready);
}

// A source given up while its file still decodes goes at once; the decoding ends on its own and is dropped.
TEST(ImageSourceTest, ASourceDestroyedWhileLoadingLeavesTheLoadToFinishAlone)
{
    test_support::TempFolder folder;
    QImage big(4000, 3000, QImage::Format_RGB32);
    big.fill(green);
    QString const path = savedPicture(folder, big, "big.png");
    TestCore core;
    for (int k = 0; k < 3; ++k) {
        auto source = std::make_unique<Image>(&core, QSharedPointer<info::ImageInfo>::create(path), 3);
        source.reset();
    }
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    // Another source of the same file still loads.
    EXPECT_EQ(loadedImage(core, path)->state(), Source::Ready);
}

// A picture file with an alpha channel that is opaque in every pixel is drawn as an opaque one: laid on a box's
// canvas it hides the clear, and the canvas shows the picture's own pixels. One pixel short of opaque anywhere keeps
// the picture translucent, that pixel blended over the clear (once, and kept: the picture does not change). Either way
// the canvas has the pixels of the clear and the premultiplied picture drawn over it by a painter.
TEST(ImageSourceTest, APictureWithAnAllOpaqueAlphaChannelIsDrawnAsOpaque)
{
    constexpr int width = 1920;
    constexpr int height = 1080;
    // White, so that even a pixel at alpha 254 shows whether it was blended.
    QColor const clear(Qt::white);
    struct Row
    {
        char const* name;
        // The one pixel of that alpha, or every pixel's when everywhere.
        QPoint where;
        int alpha;
        bool everywhere;
        bool opaque;
    };
    Row const rows[] = {
        {"all opaque", QPoint(0, 0), 255, false, true},
        {"one pixel at alpha 254", QPoint(1234, 777), 254, false, false},
        {"the last pixel at alpha 0", QPoint(width - 1, height - 1), 0, false, false},
        {"fully transparent", QPoint(0, 0), 0, true, false},
    };
    test_support::TempFolder folder;
    TestCore core;
    core::video::helpers::BandPool pool(3);
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        QImage picture(width, height, QImage::Format_ARGB32);
        for (int y = 0; y < height; ++y) {
            auto* const line = reinterpret_cast<QRgb*>(picture.scanLine(y));
            for (int x = 0; x < width; ++x)
                line[x] = qRgba(x % 256, y % 256, 200, row.everywhere ? row.alpha : 255);
        }
        QRgb const special = picture.pixel(row.where);
        picture.setPixel(row.where, qRgba(qRed(special), qGreen(special), qBlue(special), row.alpha));
        QString const path = savedPicture(folder, picture, "alpha.png");
        ASSERT_TRUE(QImage(path).hasAlphaChannel());

        // The canvas cleared and the picture drawn over it, as a painter draws a picture with an alpha channel.
        QImage expected(width, height, QImage::Format_ARGB32_Premultiplied);
        expected.fill(clear);
        {
            QPainter painter(&expected);
            painter.drawImage(0, 0, QImage(path).convertToFormat(QImage::Format_ARGB32_Premultiplied));
        }

        auto const source = loadedImage(core, path);
        ASSERT_EQ(source->state(), Source::Ready);
        core::media::ImageSample canvas(QImage(width, height, QImage::Format_ARGB32_Premultiplied));
        canvas.image().fill(Qt::magenta);
        bool skippedTheClear = false;
        bool shares = false;
        {
            core::video::helpers::DeferredCanvas deferred(&canvas, clear, &pool, true);
            {
                core::video::helpers::Painter painter(&canvas.image(), &pool);
                painter.setDeferredCanvas(&deferred);
                source->draw(&painter, QRectF(0, 0, width, height), nullptr, nullptr);
            }
            deferred.flush();
            skippedTheClear = deferred.skippedTheClear();
            shares = deferred.sharesPixels();
        }
        EXPECT_EQ(skippedTheClear, row.opaque);
        // A translucent still picture over the opaque clear is shown too, but laid over the clear in pixels of its own.
        EXPECT_TRUE(shares);
        auto const* const frame = dynamic_cast<core::media::ImageSample const*>(source->currentFrame().get());
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->image().hasAlphaChannel(), !row.opaque);
        EXPECT_EQ(canvas.image().constBits() == frame->image().constBits(), row.opaque);
        int const first = test_support::firstDifferentPixel(canvas.image(), expected);
        EXPECT_EQ(first, -1) << "first difference at (" << first % width << ", " << first / width << ")";
        EXPECT_EQ(canvas.image().pixel(row.where), expected.pixel(row.where));
    }
}

// The decoded pixels of a large picture shown by many layers are held once; a file changed since shows its new
// content in the sources made afterwards.
TEST(ImageSourceTest, SourcesOfOneFileShareItsDecodeUntilTheFileChanges)
{
    test_support::TempFolder folder;
    QImage big(3000, 2000, QImage::Format_RGB32);
    big.fill(red);
    QString const path = savedPicture(folder, big, "big.png");
    TestCore core;
    long long const before = test_support::anonymousResidentKiB();
    std::vector<std::unique_ptr<Image>> layers;
    for (int k = 0; k < 40; ++k)
        layers.push_back(std::make_unique<Image>(&core, QSharedPointer<info::ImageInfo>::create(path), k));
    for (auto const& layer : layers) {
        waitForLoad(*layer);
        ASSERT_EQ(layer->state(), Source::Ready);
    }
    // One decode is 3000 x 2000 x 4 bytes, some 23 MiB; forty would be above 900 MiB.
    long long const grown = test_support::anonymousResidentKiB() - before;
    EXPECT_LT(grown, 4 * 23 * 1024) << "the decode is held once, not once per source (" << grown << " KiB)";

    QImage changed(40, 20, QImage::Format_RGB32);
    changed.fill(green);
    ASSERT_TRUE(changed.save(path));
    auto const later = loadedImage(core, path);
    ASSERT_EQ(later->state(), Source::Ready);
    later->play();
    EXPECT_EQ(drawOnce(*later, QSize(40, 20)).image.pixel(5, 5), green);
    layers.front()->play();
    EXPECT_EQ(drawOnce(*layers.front(), QSize(16, 8)).image.pixel(5, 5), red) << "the sources made before keep theirs";
}

} // namespace image_source_test
