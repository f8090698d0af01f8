#pragma once

// The items every call renderer is asked to draw, with what must show where, so that each renderer's pictures are
// checked on their own and against the painter renderer's. A case builds its frames through the renderer's own
// frame maker: CPU pictures for the painter, the back-end's textures for a GPU renderer.

#include "libcore/media/i_texture.h"
#include "libcore/media/image_sample.h"
#include "libcore/media/texture_sample.h"
#include "ui/im/renderer/sample_renderer.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QRect>
#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace call_renderer_cases {

using ui::controls7::SampleRendererItem;
using Frame = std::shared_ptr<core::media::IVideoSample>;
// Turns a picture into a frame of the renderer's kind.
using FrameMaker = std::function<Frame(QImage const&)>;

inline QSize const kWidgetSize(160, 90);
inline QColor const kMarker(40, 200, 60);
inline QColor const kTop(220, 60, 40);
inline QColor const kBottom(40, 80, 220);
inline QColor const kYellow(230, 210, 30);

// Upside down or mirrored shows: the top half red, the bottom half blue, a green square in the top-left corner.
inline QImage orientedPicture(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.fillRect(QRect(0, 0, size.width(), size.height() / 2), kTop);
    painter.fillRect(QRect(0, size.height() / 2, size.width(), size.height() - size.height() / 2), kBottom);
    painter.fillRect(QRect(0, 0, 10, 10), kMarker);
    return image;
}

inline QImage solidPicture(QSize size, QColor const& colour)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

// A texture of a back-end that is neither the painter's nor OpenGL's (a Vulkan one, say).
class ForeignTexture : public core::media::ITexture
{
public:
    std::uint32_t width() const override { return 64; }
    std::uint32_t height() const override { return 36; }
    QSize size() const override { return QSize(64, 36); }
    void setSize(QSize const&) override {}
    void setSize(unsigned int, unsigned int) override {}
    void setClearColor(QColor const&) override {}
    QColor clearColor() const override { return Qt::transparent; }
    void setNeedClearing(bool) override {}
    bool isNeedClearing() const override { return false; }
};

inline Frame foreignTextureFrame()
{
    static ForeignTexture texture;
    return std::make_shared<core::media::TextureSample>(&texture, false);
}

inline Frame cpuFrame(QImage const& picture)
{
    return std::make_shared<core::media::ImageSample>(picture);
}

// A point of the widget (logical pixels) and the colour it must show.
struct Probe
{
    QPoint point;
    QColor colour;
};

struct Case
{
    std::string name;
    QColor clear;
    std::function<QList<SampleRendererItem>(FrameMaker const&)> items;
    std::vector<Probe> probes;
    // Another check of the whole picture, where a few points do not say enough.
    std::function<void(QImage const&)> whole;
};

inline SampleRendererItem sampleItem(Frame frame, QRectF rect)
{
    SampleRendererItem item;
    item.kind = SampleRendererItem::Sample;
    item.sample = std::move(frame);
    item.rect = rect;
    return item;
}

inline SampleRendererItem noiseItem(QRectF rect)
{
    SampleRendererItem item;
    item.kind = SampleRendererItem::Noise;
    item.rect = rect;
    return item;
}

inline QColor const kDarkClear(30, 30, 30);
inline QColor const kBrightClear(200, 200, 200);

// The probes of a 160 x 90 oriented picture over the whole widget.
inline std::vector<Probe> wholePictureProbes()
{
    return {{{4, 4}, kMarker}, {{80, 20}, kTop}, {{150, 30}, kTop}, {{80, 70}, kBottom}, {{155, 86}, kBottom}};
}

inline std::vector<Case> itemCases()
{
    std::vector<Case> cases;
    cases.push_back({"bottom_left_upright",
                     kDarkClear,
                     [](FrameMaker const& make) {
                         return QList<SampleRendererItem>{
                             sampleItem(make(orientedPicture(QSize(60, 40))), QRectF(0, 50, 60, 40))};
                     },
                     {{{4, 54}, kMarker},
                      {{30, 56}, kTop},
                      {{30, 86}, kBottom},
                      {{56, 86}, kBottom},
                      {{100, 20}, kDarkClear},
                      {{4, 45}, kDarkClear},
                      {{65, 86}, kDarkClear}},
                     {}});
    cases.push_back({"zero_width_is_whole_widget",
                     kDarkClear,
                     [](FrameMaker const& make) {
                         return QList<SampleRendererItem>{
                             sampleItem(make(orientedPicture(kWidgetSize)), QRectF(20, 20, 0, 30))};
                     },
                     wholePictureProbes(),
                     {}});
    cases.push_back({"negative_height_is_whole_widget",
                     kDarkClear,
                     [](FrameMaker const& make) {
                         return QList<SampleRendererItem>{
                             sampleItem(make(orientedPicture(kWidgetSize)), QRectF(20, 20, 40, -5))};
                     },
                     wholePictureProbes(),
                     {}});
    cases.push_back({"empty_list_is_clear_colour",
                     QColor(200, 40, 120),
                     [](FrameMaker const&) { return QList<SampleRendererItem>{}; },
                     {},
                     [](QImage const& picture) {
                         for (int y = 0; y < picture.height(); ++y)
                             for (int x = 0; x < picture.width(); ++x)
                                 ASSERT_EQ(picture.pixel(x, y), QColor(200, 40, 120).rgb()) << x << ", " << y;
                     }});
    cases.push_back({"foreign_texture_not_drawn",
                     kDarkClear,
                     [](FrameMaker const& make) {
                         return QList<SampleRendererItem>{sampleItem(make(orientedPicture(kWidgetSize)), QRectF()),
                                                          sampleItem(foreignTextureFrame(), QRectF(40, 20, 80, 50)),
                                                          sampleItem(nullptr, QRectF(0, 0, 30, 30))};
                     },
                     wholePictureProbes(),
                     {}});
    cases.push_back({"later_items_over_earlier",
                     kDarkClear,
                     [](FrameMaker const& make) {
                         return QList<SampleRendererItem>{
                             sampleItem(make(orientedPicture(kWidgetSize)), QRectF()),
                             sampleItem(make(solidPicture(QSize(40, 30), kYellow)), QRectF(100, 10, 40, 30))};
                     },
                     {{{120, 25}, kYellow}, {{4, 4}, kMarker}, {{80, 70}, kBottom}, {{145, 20}, kTop}},
                     {}});
    cases.push_back({"zero_height_noise_is_whole_widget",
                     kBrightClear,
                     [](FrameMaker const&) { return QList<SampleRendererItem>{noiseItem(QRectF(10, 10, 50, 0))}; },
                     {},
                     [](QImage const& picture) {
                         // The grain and its band stay below 50; the bright clear colour shows nowhere.
                         for (int y = 0; y < picture.height(); ++y)
                             for (int x = 0; x < picture.width(); ++x)
                                 ASSERT_LE(qGreen(picture.pixel(x, y)), 50) << x << ", " << y;
                     }});
    return cases;
}

inline int channelDistance(QRgb p, QRgb q)
{
    return std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
}

// As the back-ends' pictures are compared elsewhere: no channel further apart than 12, except on at most 1 % of
// the pixels (edges that the painter and the GPU filter their own way).
inline int const kPixelTolerance = 12;
inline double const kOutlierShare = 0.01;

inline testing::AssertionResult colourNear(QImage const& picture, Probe const& probe)
{
    qreal const ratio = picture.devicePixelRatio();
    QPoint const device(int(probe.point.x() * ratio), int(probe.point.y() * ratio));
    QRgb const actual = picture.pixel(device);
    if (channelDistance(actual, probe.colour.rgb()) > kPixelTolerance)
        return testing::AssertionFailure()
               << "at " << probe.point.x() << ", " << probe.point.y() << ": " << QColor(actual).name().toStdString()
               << ", expected " << probe.colour.name().toStdString();
    return testing::AssertionSuccess();
}

inline void expectCase(Case const& testCase, QImage const& picture)
{
    for (Probe const& probe : testCase.probes)
        EXPECT_TRUE(colourNear(picture, probe));
    if (testCase.whole)
        testCase.whole(picture);
}

inline testing::AssertionResult picturesAlike(QImage const& actual, QImage const& expected)
{
    if (actual.size() != expected.size())
        return testing::AssertionFailure() << "size " << actual.width() << "x" << actual.height() << ", expected "
                                           << expected.width() << "x" << expected.height();
    std::int64_t outliers = 0;
    for (int y = 0; y < actual.height(); ++y)
        for (int x = 0; x < actual.width(); ++x)
            if (channelDistance(actual.pixel(x, y), expected.pixel(x, y)) > kPixelTolerance)
                ++outliers;
    double const share = double(outliers) / double(std::max(1, actual.width() * actual.height()));
    if (share > kOutlierShare)
        return testing::AssertionFailure() << share * 100 << " % of the pixels apart";
    return testing::AssertionSuccess();
}

// The rows of an area of a noise picture that the band lights: only there are grains brighter than the grain's
// brightest (0.15, 38 of 255), as the band adds 7 to each.
inline std::vector<int> bandRows(QImage const& picture, QRect const& area)
{
    std::vector<int> rows;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        int bright = 0;
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGreen(picture.pixel(x, y)) > 40)
                ++bright;
        if (bright * 5 > area.width())
            rows.push_back(y);
    }
    return rows;
}

} // namespace call_renderer_cases
