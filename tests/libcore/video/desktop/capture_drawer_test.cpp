#include "libcore/video/desktop/capture_drawer.h"

#include "libcore/media/desktop/i_capture_client.h"
#include "libcore/media/image_sample.h"
#include "libcore/video/helpers/painter.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <memory>

namespace {

using core::media::ImageSample;
using core::media::desktop::DesktopFrame;
using core::media::desktop::ICaptureClient;
using core::video::desktop::CaptureDrawer;

QRgb const red = qRgb(255, 0, 0);
QRgb const blue = qRgb(0, 0, 255);

// The drawer's neighbour, played through the client interface: fixed frames of a fixed area.
class FixedClient : public ICaptureClient
{
public:
    bool isValid() const override { return true; }
    QRect area() const override { return m_area; }
    void startCapturing() override { ++starts; }
    void pauseCapturing() override { ++pauses; }
    QVector<DesktopFrame> currentFrames() const override { return frames; }
    QSize frameSize() const override { return m_area.size(); }
    bool isPreviewMode() const override { return false; }
    void setPreviewMode(bool) override {}

    QRect m_area;
    QVector<DesktopFrame> frames;
    int starts = 0;
    int pauses = 0;
};

// A sample of that size, its left part (up to split pixels) in one colour and the rest in another.
std::shared_ptr<ImageSample> sample(QSize const& size, QRgb left, QRgb right = 0, int split = -1)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(left);
    if (split >= 0) {
        QPainter painter(&image);
        painter.fillRect(QRect(split, 0, size.width() - split, size.height()), QColor::fromRgba(right));
    }
    return std::make_shared<ImageSample>(image);
}

struct Canvas
{
    QImage image{QSize(200, 200), QImage::Format_ARGB32_Premultiplied};
    Canvas() { image.fill(Qt::transparent); }
    QRgb at(int x, int y) const { return image.pixel(x, y); }
    bool untouched(int x, int y) const { return qAlpha(image.pixel(x, y)) == 0; }
};

class CaptureDrawerTest : public testing::Test
{
protected:
    void draw(QRectF const& target, QRectF const& crop = QRectF(0, 0, 1, 1))
    {
        core::video::helpers::Painter painter(&canvas.image, nullptr);
        drawer.drawCapturedFrames(&painter, target, crop, &shownSize, &drawn);
    }

    std::shared_ptr<FixedClient> client = std::make_shared<FixedClient>();
    CaptureDrawer drawer;
    Canvas canvas;
    QSizeF shownSize;
    QRect drawn;
};

TEST_F(CaptureDrawerTest, FullCropFitsAndCentresTheArea)
{
    client->m_area = QRect(0, 0, 400, 200);
    client->frames = {{sample(QSize(400, 200), red), QRect(0, 0, 400, 200)}};
    drawer.setClient(client);
    // A target taller than the picture: bars at the top and the bottom.
    draw(QRectF(0, 0, 200, 200));
    EXPECT_EQ(shownSize, QSizeF(400, 200));
    EXPECT_EQ(drawn, QRect(0, 50, 200, 100));
    EXPECT_EQ(canvas.at(100, 100), red);
    EXPECT_TRUE(canvas.untouched(100, 20));
    EXPECT_TRUE(canvas.untouched(100, 180));

    // A wider target: bars on the left and the right.
    client->m_area = QRect(0, 0, 100, 200);
    client->frames = {{sample(QSize(100, 200), blue), QRect(0, 0, 100, 200)}};
    canvas = Canvas();
    draw(QRectF(0, 0, 200, 200));
    EXPECT_EQ(drawn, QRect(50, 0, 100, 200));
    EXPECT_EQ(canvas.at(100, 100), blue);
    EXPECT_TRUE(canvas.untouched(20, 100));
    EXPECT_TRUE(canvas.untouched(180, 100));
}

TEST_F(CaptureDrawerTest, TwoDisplaysOfDifferentHeightsAndTheGapBetween)
{
    // A display or window client: no area of its own, so the frames' union is the captured area.
    client->frames = {{sample(QSize(100, 100), red), QRect(0, 0, 100, 100)},
                      {sample(QSize(100, 50), blue), QRect(100, 0, 100, 50)}};
    drawer.setClient(client);
    draw(QRectF(0, 0, 200, 100));
    EXPECT_EQ(shownSize, QSizeF(200, 100));
    EXPECT_EQ(canvas.at(50, 50), red);
    EXPECT_EQ(canvas.at(150, 25), blue);
    EXPECT_TRUE(canvas.untouched(150, 75)) << "the desktop's gap stays undrawn";
    EXPECT_EQ(drawn, QRect(0, 0, 200, 100));
}

TEST_F(CaptureDrawerTest, CropClipsOnTheSampleSideAndScalesDenserPictures)
{
    struct Case
    {
        char const* name;
        QSize pixels; // of the one sample over (0, 0, 400, 200)
    };
    // The same desktop geometry at the desktop's density and at twice it (or reduced under a resolution hint).
    Case const cases[] = {
        {"points", QSize(400, 200)}, {"double density", QSize(800, 400)}, {"reduced", QSize(200, 100)}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        client->m_area = QRect(0, 0, 400, 200);
        // Left half red, right half blue.
        client->frames = {{sample(c.pixels, red, blue, c.pixels.width() / 2), QRect(0, 0, 400, 200)}};
        drawer.setClient(client);
        canvas = Canvas();
        // The middle half of the area: (100, 0, 200, 200), red on its left half and blue on its right.
        draw(QRectF(0, 0, 200, 200), QRectF(0.25, 0, 0.5, 1));
        EXPECT_EQ(shownSize, QSizeF(200, 200));
        EXPECT_EQ(canvas.at(5, 100), red);
        EXPECT_EQ(canvas.at(95, 100), red);
        EXPECT_EQ(canvas.at(105, 100), blue);
        EXPECT_EQ(canvas.at(195, 100), blue);
    }
}

TEST_F(CaptureDrawerTest, NoiseUntilTheFirstFrameThenNothing)
{
    drawer.setClient(client);
    // A display client before its first frame: 0 x 0 and noise over the whole target.
    draw(QRectF(0, 0, 200, 200));
    EXPECT_EQ(shownSize, QSizeF(0, 0));
    EXPECT_EQ(drawn, QRect(0, 0, 200, 200));
    EXPECT_FALSE(canvas.untouched(3, 3));
    EXPECT_FALSE(canvas.untouched(196, 196));

    // An area client before its first frame already knows its cropped size.
    client->m_area = QRect(10, 10, 400, 300);
    canvas = Canvas();
    draw(QRectF(0, 0, 200, 200), QRectF(0, 0, 0.5, 0.5));
    EXPECT_EQ(shownSize, QSizeF(200, 150));
    EXPECT_FALSE(canvas.untouched(100, 100));

    // Frames once drawn: a later empty list draws nothing, not even noise, and reports the null rectangle.
    client->frames = {{sample(QSize(400, 300), red), QRect(10, 10, 400, 300)}};
    canvas = Canvas();
    draw(QRectF(0, 0, 200, 200));
    EXPECT_EQ(canvas.at(100, 100), red);
    client->frames.clear();
    canvas = Canvas();
    draw(QRectF(0, 0, 200, 200));
    EXPECT_TRUE(drawn.isNull());
    EXPECT_TRUE(canvas.untouched(100, 100));
    // A new client does not bring the noise back.
    drawer.setClient(std::make_shared<FixedClient>());
    draw(QRectF(0, 0, 200, 200));
    EXPECT_TRUE(canvas.untouched(100, 100));
}

TEST_F(CaptureDrawerTest, WithoutClientOrPainterNothingHappens)
{
    QSizeF size(7, 7);
    QRect rect(1, 2, 3, 4);
    core::video::helpers::Painter painter(&canvas.image, nullptr);
    drawer.drawCapturedFrames(&painter, QRectF(0, 0, 200, 200), QRectF(0, 0, 1, 1), &size, &rect);
    EXPECT_EQ(size, QSizeF(7, 7));
    EXPECT_EQ(rect, QRect(1, 2, 3, 4));
    EXPECT_TRUE(canvas.untouched(100, 100));
    drawer.startCapturing();
    drawer.pauseCapturing();
    EXPECT_EQ(drawer.client(), nullptr);

    drawer.setClient(client);
    drawer.drawCapturedFrames(nullptr, QRectF(0, 0, 200, 200), QRectF(0, 0, 1, 1), &size, &rect);
    EXPECT_EQ(size, QSizeF(7, 7));
    EXPECT_EQ(rect, QRect(1, 2, 3, 4));
    EXPECT_EQ(drawer.client(), client.get());
    drawer.startCapturing();
    drawer.pauseCapturing();
    EXPECT_EQ(client->starts, 1);
    EXPECT_EQ(client->pauses, 1);
}

} // namespace
