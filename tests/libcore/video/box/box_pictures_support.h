#pragma once

// What the box picture tests of each GPU back-end share: two image layers with a palette, half opacity and rounded
// corners, and a blur area, composed at 1280x720 in each picture-in-picture mode; the input pictures and a reference
// that ImageMagick makes from them; and the comparisons of the composed pictures with the software back-end's and
// with that reference.

#include "libcore/video/box/box.h"

#include "libcore/media/image_sample.h"
#include "libcore/video/blur/i_blur.h"
#include "libcore/video/palette.h"
#include "libcore/video/render/cpu_context.h"
#include "libcore/video/source/info/image_info.h"
#include "tests/libcore/video/box/box_test_support.h"
#include "tests/libcore/video/layer/layer_draw_support.h"
#include "tests/support/quick_png.h"
#include "tests/support/temp_folder.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace box_pictures {

using box_test::TestCore;
using core::video::box::Box;

inline QSize const kPictureFrame(1280, 720);
// Where the two back-ends may differ: the layer painters round and filter colours their own way, and the edges
// of rounded corners are smoothed differently. No channel of a pixel further apart than kPixelTolerance, except
// on at most kOutlierShare of the pixels.
inline int const kPixelTolerance = 12;
inline double const kOutlierShare = 0.01;

// What every box of the test shows.
inline QColor const kClearColor(30, 30, 30);
inline QSize const kInputSize(320, 180);
inline int const kBrightness = 20;
inline int const kContrast = 30;
inline int const kSaturation = -40;
inline int const kOpacity = 50;
inline float const kCornerRadius = 0.3f;
inline QRectF const kBlurArea(QPointF(0.2, 0.2), QPointF(0.6, 0.7));
// The software blur's reach on each side, in pixels.
inline int const kBlurRadius = 5;

// Against the ImageMagick reference, away from the edges of the layers' pictures: no channel of any pixel further
// apart than kReferenceTolerance, strays aside (below). The parts of that gap: Qt's smooth scaling of the 320x180
// pictures and ImageMagick's triangle filter weigh neighbours a little differently (up to 3 levels on the plasma
// picture's sharpest steps); the reference's saturation step is a colour matrix without the software palette's two
// integer truncations (up to 2 levels); the blur's average is truncated by the software back-end and rounded by
// ImageMagick (1 level); half opacity rounds once more (1 level).
inline int const kReferenceTolerance = 6;
// Mesa's software rasteriser builds its sampling code for the machine's vector unit, and on another processor a
// few pixels on the plasma's sharpest steps come out a level or two apart (one pixel at 11 against 10 was seen).
// So a stray pixel may pass a tolerance, by no more than that tolerance again, on at most kStrayShare of the
// pixels: a misplaced layer or a wrong colour step fails thousands of them.
inline double const kStrayShare = 1e-4;
// Near the edges of the pictures (kEdgeReach pixels on each side of the rounded outline, and the blur's reach more
// inside the blur area): the outline is smoothed by each painter in its own way, the software back-end draws a
// picture whose width is not a whole number of pixels over a fraction of the pixel next to it, and the picture's
// own edge pixels are filtered against what lies outside. The default slots of the free and global modes put
// those edges on fractions of a pixel (a left edge at 45.3), which bilinear sampling spreads over the pixels on
// both sides: three pixels cover that. Those pixels are only asked to be mostly alike: no more than
// kEdgeOutlierShare of them further apart than kEdgeTolerance.
inline int const kEdgeReach = 3;
inline int const kEdgeTolerance = 40;
inline double const kEdgeOutlierShare = 0.05;

// The seed is fixed: a plasma is random otherwise, and each run would compare a different picture, some with
// steeper steps than the tolerances were measured on.
inline bool makeImage(QString const& path, QString const& recipe)
{
    QProcess convert;
    convert.start(QStringLiteral("convert"), QStringList{QStringLiteral("-seed"), QStringLiteral("7"),
                                                         QStringLiteral("-size"), QStringLiteral("320x180"), recipe,
                                                         path});
    return convert.waitForFinished(30000) && convert.exitCode() == 0;
}

// Makes an image file the layer's source and waits until it is loaded, shown at once without a transition.
inline void showImage(core::video::layer::ILayer& layer, QString const& file)
{
    layer_draw_support::showPictureFile(*layer.player(), file);
}

struct Outcome
{
    int largest = 0;
    double outliers = 0;
};

// The pixels as QImage::pixel() gives them, premultiplied, a row at a time: the comparisons below look at every
// pixel of several full frames, and a call per pixel cost them most of their time.
inline QImage asPixels(QImage const& image)
{
    switch (image.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        return image;
    default:
        return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
}

// The largest of the three colour channels' differences (alpha aside), in plain arithmetic: it runs for every
// pixel of several full frames, and the calls of a debug build cost more than the work.
inline int channelDifference(QRgb p, QRgb q)
{
    int largest = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        int const d = int((p >> shift) & 0xffu) - int((q >> shift) & 0xffu);
        int const distance = d < 0 ? -d : d;
        if (distance > largest)
            largest = distance;
    }
    return largest;
}

inline Outcome compare(QImage const& first, QImage const& second)
{
    QImage const a = asPixels(first);
    QImage const b = asPixels(second);
    Outcome outcome;
    long long far = 0;
    for (int y = 0; y < a.height(); ++y) {
        auto const* const p = reinterpret_cast<QRgb const*>(a.constScanLine(y));
        auto const* const q = reinterpret_cast<QRgb const*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            int const d = channelDifference(p[x], q[x]);
            if (d > outcome.largest)
                outcome.largest = d;
            far += d > kPixelTolerance;
        }
    }
    outcome.outliers = double(far) / (double(a.width()) * a.height());
    return outcome;
}

// The pictures are saved where a person can look at them after a run: software, GPU and reference per mode.
inline QString pictureFolder()
{
    return qEnvironmentVariable("VZ_BOX_PICTURES_FOLDER");
}

inline QString modeName(core::video::pip::Type mode)
{
    switch (mode) {
    case core::video::pip::FreePip:
        return QStringLiteral("free");
    case core::video::pip::VerticallySplitted:
        return QStringLiteral("vertical");
    case core::video::pip::HorizontallySplitted:
        return QStringLiteral("horizontal");
    case core::video::pip::CrossSplitted:
        return QStringLiteral("cross");
    case core::video::pip::Global:
        return QStringLiteral("global");
    }
    return QStringLiteral("unknown");
}

// Where each mode's layout puts the layers, bottom first, in parts of the frame. The free mode gives the first
// layer the whole frame and the next one the first default slot; the global box has no full-frame layer, its
// layers take the default slots from the first on; a grid is filled row by row.
inline std::vector<QRectF> expectedGeometries(core::video::pip::Type mode)
{
    QRectF const slot0(0.0354, 0.5, 0.4389, 0.443766);
    QRectF const slot1(0.5118, 0.5, 0.4389, 0.443766);
    switch (mode) {
    case core::video::pip::FreePip:
        return {QRectF(0, 0, 1, 1), slot0};
    case core::video::pip::VerticallySplitted:
        return {QRectF(0, 0, 0.5, 1), QRectF(0.5, 0, 0.5, 1)};
    case core::video::pip::HorizontallySplitted:
        return {QRectF(0, 0, 1, 0.5), QRectF(0, 0.5, 1, 0.5)};
    case core::video::pip::CrossSplitted:
        return {QRectF(0, 0, 0.5, 0.5), QRectF(0.5, 0, 0.5, 0.5), QRectF(0, 0.5, 0.5, 0.5), QRectF(0.5, 0.5, 0.5, 0.5)};
    case core::video::pip::Global:
        return {slot0, slot1};
    }
    return {};
}

// The pixels a layer's picture covers: fitted into the layer's rectangle with its proportions kept, centred, its
// edges rounded to whole pixels.
inline QRect fittedPicture(QRectF const& relative)
{
    QRectF const cell(relative.x() * kPictureFrame.width(), relative.y() * kPictureFrame.height(),
                      relative.width() * kPictureFrame.width(), relative.height() * kPictureFrame.height());
    QSizeF const size = QSizeF(kInputSize).scaled(cell.size(), Qt::KeepAspectRatio);
    QPointF const centre = cell.center();
    return QRect(QPoint(qRound(centre.x() - size.width() / 2), qRound(centre.y() - size.height() / 2)),
                 QPoint(qRound(centre.x() + size.width() / 2) - 1, qRound(centre.y() + size.height() / 2) - 1));
}

inline qreal cornerRadiusOf(QRect const& picture)
{
    return kCornerRadius * std::min(picture.width(), picture.height()) * 0.5;
}

// The blurred pixels: the area's corner and extent in pixels, each cut to a whole pixel.
inline QRect blurPixels()
{
    int const left = int(std::trunc(kBlurArea.x() * kPictureFrame.width()));
    int const top = int(std::trunc(kBlurArea.y() * kPictureFrame.height()));
    return QRect(left, top, int(std::trunc(kBlurArea.width() * kPictureFrame.width())),
                 int(std::trunc(kBlurArea.height() * kPictureFrame.height())));
}

inline QString geometryText(QRect const& r)
{
    return QStringLiteral("%1x%2+%3+%4").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y());
}

// The words of a command line, one argument each once split at the spaces.
inline QString words(char const* text)
{
    return QString::fromLatin1(text);
}

inline bool runConvert(QStringList const& arguments, std::string* errors)
{
    QProcess convert;
    convert.start(QStringLiteral("convert"), arguments);
    bool const done =
        convert.waitForFinished(30000) && convert.exitStatus() == QProcess::NormalExit && convert.exitCode() == 0;
    *errors = convert.readAllStandardError().toStdString();
    return done;
}

// The software palette adjusts each channel first (v1 = brightness + (contrast + 255) v / 256, in integers), then
// mixes the three (v2 = v1 + saturation (v1 - luma) / 256, luma = (299 r1 + 587 g1 + 114 b1) / 1000) and clamps.
// ImageMagick has no such operator; it is built from two: the first step is a lookup table for -clut, the second a
// colour matrix. The table holds v1 / 2, since v1 runs past 255 (up to 303 here) before the second step brings it
// back, and a table pixel would clip it; the matrix doubles it again.
inline QString levelsTableFormula()
{
    static_assert(kBrightness >= 0 && kBrightness + kContrast + 255 <= 510, "the table holds 0 to 510");
    return QStringLiteral("(%1+floor(%2*i/256))/510").arg(kBrightness).arg(kContrast + 255);
}

inline QString saturationMatrix()
{
    double const k = kSaturation / 256.0;
    double const luma[3] = {0.299, 0.587, 0.114};
    QStringList values;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            values << QString::number(2 * ((row == column ? 1 + k : 0) - k * luma[column]), 'f', 9);
    return values.join(QLatin1Char(' '));
}

// The reference picture, made by ImageMagick alone from the input files: the clear colour; each layer's picture
// scaled into its place, with the palette, a rounded-rectangle mask at half opacity, laid over what is below; then
// the box blur of the blur area. The software blur averages only the pixels inside the area, so a pixel near its
// border averages fewer of them: the reference divides the sums of the pixels (with black outside the area) by the
// sums of a white picture of the area's size (likewise).
inline bool makeReference(std::vector<QRectF> const& geometries, QStringList const& files, QString const& folder,
                   QString const& path, std::string* errors)
{
    QString const table = folder + QStringLiteral("/levels.png");
    if (!QFile::exists(table) &&
        !runConvert({"-size", "256x1", "xc:", "-fx", levelsTableFormula(), "-depth", "16", table}, errors))
        return false;

    QStringList arguments = words("-size %1x%2 xc:rgb(%3,%4,%5)")
                                .arg(kPictureFrame.width())
                                .arg(kPictureFrame.height())
                                .arg(kClearColor.red())
                                .arg(kClearColor.green())
                                .arg(kClearColor.blue())
                                .split(QLatin1Char(' '));
    for (std::size_t i = 0; i < geometries.size(); ++i) {
        QRect const picture = fittedPicture(geometries[i]);
        QString const size = QStringLiteral("%1x%2").arg(picture.width()).arg(picture.height());
        arguments << "(" << files[int(i) % files.size()];
        arguments << words("-filter Triangle -resize %1! -interpolate Nearest").arg(size).split(QLatin1Char(' '));
        arguments << table << "-clut"
                  << "-color-matrix" << saturationMatrix();
        arguments << words("( -size %1 xc:black -fill white -draw").arg(size).split(QLatin1Char(' '));
        arguments << QStringLiteral("roundrectangle 0,0 %1,%2 %3,%3")
                         .arg(picture.width() - 1)
                         .arg(picture.height() - 1)
                         .arg(cornerRadiusOf(picture), 0, 'f', 3);
        arguments << words("-evaluate Multiply %1 ) -alpha off +geometry -compose CopyOpacity -composite )")
                         .arg(kOpacity / 100.0)
                         .split(QLatin1Char(' '));
        arguments << words("-geometry +%1+%2 -compose Over -composite")
                         .arg(picture.x())
                         .arg(picture.y())
                         .split(QLatin1Char(' '));
    }
    QRect const blur = blurPixels();
    QString const boxSum =
        words("-virtual-pixel Black -define convolve:scale=! -morphology Convolve Square:%1").arg(kBlurRadius);
    arguments << words("-alpha off ( +clone -crop %1 +repage %2 ( +clone -fill white -colorize 100 %2 )")
                     .arg(geometryText(blur), boxSum)
                     .split(QLatin1Char(' '));
    arguments << words("+geometry -compose DivideSrc -composite ) -geometry +%1+%2 -compose Copy -composite -depth 8")
                     .arg(blur.x())
                     .arg(blur.y())
                     .split(QLatin1Char(' '));
    // zlib's fastest level without row filters: the same pixels, written in less time than the default.
    arguments << words("-define png:compression-level=1 -define png:compression-filter=0").split(QLatin1Char(' '));
    arguments << path;
    return runConvert(arguments, errors);
}

// 1 where a pixel lies within kEdgeReach of the rounded outline of a layer's picture, or within the blur's reach
// more of it inside the blur area, which spreads an edge pixel's difference that far.
inline QImage edgeZone(std::vector<QRectF> const& geometries)
{
    QImage zone(kPictureFrame, QImage::Format_Grayscale8);
    zone.fill(0);
    QPainter painter(&zone);
    painter.setBrush(Qt::NoBrush);
    QRect const blur = blurPixels();
    for (int pass = 0; pass < 2; ++pass) {
        int const reach = pass == 0 ? kEdgeReach : kEdgeReach + kBlurRadius + 1;
        if (pass == 1)
            painter.setClipRect(blur);
        painter.setPen(QPen(QColor(1, 1, 1), 2 * reach + 1));
        for (QRectF const& geometry : geometries) {
            QRect const picture = fittedPicture(geometry);
            QPainterPath outline;
            outline.addRoundedRect(QRectF(picture), cornerRadiusOf(picture), cornerRadiusOf(picture));
            painter.drawPath(outline);
        }
    }
    return zone;
}

// Compares the pixels whose zone value is `wanted`.
inline Outcome compareWithin(QImage const& first, QImage const& second, QImage const& zone, int wanted, int tolerance)
{
    QImage const a = asPixels(first);
    QImage const b = asPixels(second);
    Outcome outcome;
    long long far = 0;
    long long counted = 0;
    for (int y = 0; y < a.height(); ++y) {
        uchar const* const zones = zone.constScanLine(y);
        auto const* const p = reinterpret_cast<QRgb const*>(a.constScanLine(y));
        auto const* const q = reinterpret_cast<QRgb const*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            if (zones[x] != wanted)
                continue;
            int const d = channelDifference(p[x], q[x]);
            if (d > outcome.largest)
                outcome.largest = d;
            far += d > tolerance;
            ++counted;
        }
    }
    outcome.outliers = counted ? double(far) / double(counted) : 0.0;
    return outcome;
}

// The three colour channels' differences, four times amplified, for a person to see where two pictures part.
inline QImage differencePicture(QImage const& first, QImage const& second)
{
    QImage const a = asPixels(first);
    QImage const b = asPixels(second);
    QImage difference(a.size(), QImage::Format_RGB32);
    for (int y = 0; y < a.height(); ++y) {
        auto const* const p = reinterpret_cast<QRgb const*>(a.constScanLine(y));
        auto const* const q = reinterpret_cast<QRgb const*>(b.constScanLine(y));
        auto* const out = reinterpret_cast<QRgb*>(difference.scanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            auto const amplified = [&](int shift) {
                return std::min(255, 4 * std::abs(int((p[x] >> shift) & 0xffu) - int((q[x] >> shift) & 0xffu)));
            };
            out[x] = qRgb(amplified(16), amplified(8), amplified(0));
        }
    }
    return difference;
}

// The boxes of a case on the software back-end and on the GPU back-end of the deriving fixture, which sets
// m_gpuCore's render type and UI context.
class BoxPicturesTest : public ::testing::TestWithParam<core::video::pip::Type>
{
protected:
    void SetUp() override { ASSERT_TRUE(s_inputsMade) << "ImageMagick made no input pictures"; }

    // The input pictures are the same in every case (the seed is fixed), so ImageMagick makes them once.
    static void SetUpTestSuite()
    {
        s_inputs = std::make_unique<test_support::TempFolder>();
        s_first = QString::fromStdString(s_inputs->str()) + "/first.png";
        s_second = QString::fromStdString(s_inputs->str()) + "/second.png";
        s_inputsMade = makeImage(s_first, QStringLiteral("gradient:orange-navy")) &&
                       (makeImage(s_second, QStringLiteral("plasma:fractal")) ||
                        makeImage(s_second, QStringLiteral("gradient:teal-white")));
    }

    static void TearDownTestSuite() { s_inputs.reset(); }

    // Two image layers with a palette, half opacity and rounded corners, and a blur area, in the given mode.
    Box& makeBox(TestCore& core, core::video::pip::Type mode)
    {
        bool const global = mode == core::video::pip::Global;
        m_boxes.push_back(std::make_unique<Box>(&core, false, global, nullptr, nullptr));
        Box& box = *m_boxes.back();
        box.setClearColor(kClearColor);
        if (!global) {
            EXPECT_TRUE(box.setPipMode(mode));
        }
        while (box.layerCount() < 2 && box.createLayer()) {
        }
        auto const layers = box.layers();
        EXPECT_GE(layers.size(), 2);
        // Strong enough to push the bright orange past the top of a channel, which both back-ends must clamp.
        core::video::Palette palette;
        palette.brightness = kBrightness;
        palette.contrast = kContrast;
        palette.saturation = kSaturation;
        for (int i = 0; i < layers.size(); ++i) {
            showImage(*layers[i], i % 2 ? s_second : s_first);
            layers[i]->setPalette(palette);
            layers[i]->setOpacity(kOpacity);
            layers[i]->setCornerRadius(kCornerRadius);
        }
        box.blurInterface()->setVertices({{kBlurArea.topLeft(), kBlurArea.bottomRight()}});
        box.blurInterface()->setVisible(true);
        return box;
    }

    // The layers of each box sit where the mode's layout puts them.
    static void expectLayout(std::vector<Box*> const& boxes, core::video::pip::Type mode)
    {
        std::vector<QRectF> const geometries = expectedGeometries(mode);
        for (Box* box : boxes) {
            auto const layers = box->layers();
            ASSERT_EQ(std::size_t(layers.size()), geometries.size());
            for (int i = 0; i < layers.size(); ++i) {
                QRectF const g = layers[i]->geometry();
                QRectF const e = geometries[std::size_t(i)];
                EXPECT_NEAR(g.x(), e.x(), 1e-9) << "layer " << i;
                EXPECT_NEAR(g.y(), e.y(), 1e-9) << "layer " << i;
                EXPECT_NEAR(g.width(), e.width(), 1e-9) << "layer " << i;
                EXPECT_NEAR(g.height(), e.height(), 1e-9) << "layer " << i;
            }
        }
    }

    // The software picture shows the layers, and the GPU one agrees with it.
    static void expectSamePicture(QImage const& cpu, QImage const& gpu)
    {
        ASSERT_EQ(cpu.size(), kPictureFrame);
        ASSERT_EQ(gpu.size(), kPictureFrame);
        QImage cleared(kPictureFrame, QImage::Format_ARGB32_Premultiplied);
        cleared.fill(kClearColor);
        EXPECT_GT(compare(cpu, cleared).outliers, 0.2) << "the layers hardly show";
        Outcome const outcome = compare(cpu, gpu);
        EXPECT_LE(outcome.outliers, kOutlierShare) << "largest channel difference " << outcome.largest;
    }

    // Both pictures against the ImageMagick reference of the mode, the GPU one within gpuTolerance away from the
    // edges. The software, GPU and reference pictures and the GPU one's difference from the software one are left
    // in the pictures folder, named after the mode and gpuName.
    static void expectReference(core::video::pip::Type mode, QImage const& cpu, QImage const& gpu,
                                QString const& gpuName, int gpuTolerance)
    {
        std::vector<QRectF> const geometries = expectedGeometries(mode);
        QString const folder = pictureFolder();
        ASSERT_TRUE(QDir().mkpath(folder));
        QString const stem = folder + QLatin1Char('/') + modeName(mode);
        std::string errors;
        ASSERT_TRUE(makeReference(geometries, {s_first, s_second}, QString::fromStdString(s_inputs->str()),
                                  stem + "-reference.png", &errors))
            << errors;
        QImage const reference = QImage(stem + "-reference.png").convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(reference.size(), kPictureFrame);
        QImage const cpuImage = cpu.convertToFormat(QImage::Format_RGB32);
        QImage const gpuImage = gpu.convertToFormat(QImage::Format_RGB32);
        EXPECT_TRUE(test_support::writeQuickPng(cpuImage, stem + "-software.png"));
        EXPECT_TRUE(test_support::writeQuickPng(gpuImage, stem + "-" + gpuName + ".png"));
        EXPECT_TRUE(
            test_support::writeQuickPng(differencePicture(gpuImage, cpuImage), stem + "-" + gpuName + "-difference.png"));

        QImage const zone = edgeZone(geometries);
        struct Picture
        {
            std::string name;
            QImage const& image;
            int tolerance;
        };
        for (Picture const& picture : {Picture{"software", cpuImage, kReferenceTolerance},
                                       Picture{gpuName.toStdString(), gpuImage, gpuTolerance}}) {
            SCOPED_TRACE(picture.name);
            Outcome const inside = compareWithin(picture.image, reference, zone, 0, picture.tolerance);
            EXPECT_LE(inside.outliers, kStrayShare) << "largest channel difference " << inside.largest;
            EXPECT_LE(inside.largest, 2 * picture.tolerance) << "share further apart " << inside.outliers;
            Outcome const edges = compareWithin(picture.image, reference, zone, 1, kEdgeTolerance);
            EXPECT_LE(edges.outliers, kEdgeOutlierShare) << "largest channel difference " << edges.largest;
        }
    }

    static inline std::unique_ptr<test_support::TempFolder> s_inputs;
    static inline QString s_first;
    static inline QString s_second;
    static inline bool s_inputsMade = false;
    TestCore m_cpuCore{kPictureFrame};
    TestCore m_gpuCore{kPictureFrame};
    std::vector<std::unique_ptr<Box>> m_boxes;
};

inline std::vector<core::video::pip::Type> const kEveryMode = {
    core::video::pip::FreePip, core::video::pip::VerticallySplitted, core::video::pip::HorizontallySplitted,
    core::video::pip::CrossSplitted, core::video::pip::Global};

} // namespace box_pictures
