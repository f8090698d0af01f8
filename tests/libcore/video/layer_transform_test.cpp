#include "libcore/video/layer_transform.h"

#include "tests/support/test_files.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDataStream>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cmath>
#include <cstdint>
#include <functional>
#include <iterator>
#include <limits>
#include <vector>

namespace layer_transform_test {

using core::video::LayerTransform;
using core::video::Rotation;
using core::video::ScaleBehavior;

Rotation rot(std::int32_t value)
{
    return static_cast<Rotation>(value);
}

ScaleBehavior behaviour(std::int32_t value)
{
    return static_cast<ScaleBehavior>(value);
}

// Any address will do: the pointer is only carried, never followed.
core::video::render::IGpuLayerTransform* fakeGpuFilter()
{
    static int marker = 0;
    return reinterpret_cast<core::video::render::IGpuLayerTransform*>(&marker);
}

void expectSameFields(LayerTransform const& actual, LayerTransform const& expected)
{
    EXPECT_EQ(static_cast<std::int32_t>(actual.rotation), static_cast<std::int32_t>(expected.rotation));
    EXPECT_EQ(actual.flipVertical, expected.flipVertical);
    EXPECT_EQ(actual.flipHorizontal, expected.flipHorizontal);
    EXPECT_FLOAT_EQ(actual.scale, expected.scale);
    EXPECT_DOUBLE_EQ(actual.position.x(), expected.position.x());
    EXPECT_DOUBLE_EQ(actual.position.y(), expected.position.y());
    EXPECT_EQ(static_cast<std::int32_t>(actual.scaleBehavior), static_cast<std::int32_t>(expected.scaleBehavior));
    EXPECT_EQ(actual.gpuLayerTransform, expected.gpuLayerTransform);
}

LayerTransform makeTransform(std::int32_t rotation, bool flipV, bool flipH, float scale, QPointF position,
                             std::int32_t scaleBehavior)
{
    LayerTransform t;
    t.rotation = rot(rotation);
    t.flipVertical = flipV;
    t.flipHorizontal = flipH;
    t.scale = scale;
    t.position = position;
    t.scaleBehavior = behaviour(scaleBehavior);
    return t;
}

// ---------------------------------------------------------------------------------------------------------------
// Sizes, validation and the rotation helpers

TEST(LayerTransformSizeTest, ScaleSizeByBehaviour)
{
    struct Case
    {
        QSizeF source;
        QSizeF target;
        std::int32_t behaviour;
        QSizeF expected;
    };
    double const wide = 1000.0 * 1920.0 / 1080.0; // 1777.78
    Case const cases[] = {
        // A wide picture into a square.
        {{1920, 1080}, {1000, 1000}, 0, {1000, 562.5}},
        {{1920, 1080}, {1000, 1000}, 1, {wide, 1000}},
        {{1920, 1080}, {1000, 1000}, 2, {wide, 1000}},
        {{1920, 1080}, {1000, 1000}, 3, {1000, 562.5}},
        {{1920, 1080}, {1000, 1000}, 4, {1000, 1000}},
        // A tall one: fit by height still ends at the target's height, fit by width at its width.
        {{1080, 1920}, {1000, 1000}, 0, {562.5, 1000}},
        {{1080, 1920}, {1000, 1000}, 1, {1000, wide}},
        {{1080, 1920}, {1000, 1000}, 2, {562.5, 1000}},
        {{1080, 1920}, {1000, 1000}, 3, {1000, wide}},
        {{1080, 1920}, {1000, 1000}, 4, {1000, 1000}},
        // Small pictures grow.
        {{100, 50}, {400, 400}, 0, {400, 200}},
        {{100, 50}, {400, 400}, 1, {800, 400}},
        {{100, 50}, {400, 400}, 2, {800, 400}},
        {{100, 50}, {400, 400}, 3, {400, 200}},
        {{100, 50}, {400, 400}, 4, {400, 400}},
        // The same aspect ratio fits exactly whatever the behaviour.
        {{1920, 1080}, {1280, 720}, 0, {1280, 720}},
        {{1920, 1080}, {1280, 720}, 1, {1280, 720}},
        {{1920, 1080}, {1280, 720}, 2, {1280, 720}},
        {{1920, 1080}, {1280, 720}, 3, {1280, 720}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.source.width() << "x" << c.source.height() << " into " << c.target.width()
                                        << "x" << c.target.height() << ", behaviour " << c.behaviour);
        LayerTransform t;
        t.scaleBehavior = behaviour(c.behaviour);
        // The zoom is applied by the painters, never by scaleSize.
        t.scale = 3.0f;
        QSizeF const size = t.scaleSize(c.source, c.target);
        EXPECT_NEAR(size.width(), c.expected.width(), 1e-9);
        EXPECT_NEAR(size.height(), c.expected.height(), 1e-9);
    }
}

TEST(LayerTransformSizeTest, MakeValidClampsZoomPanAndBehaviour)
{
    double const nan = std::numeric_limits<double>::quiet_NaN();
    float const infinity = std::numeric_limits<float>::infinity();
    struct Case
    {
        char const* name;
        LayerTransform input;
        LayerTransform expected;
    };
    Case const cases[] = {
        {"valid values are kept", makeTransform(2, true, false, 2.5f, {0.25, 0.75}, 3),
         makeTransform(2, true, false, 2.5f, {0.25, 0.75}, 3)},
        {"the ends of the ranges are kept", makeTransform(0, false, false, 4.0f, {0, 1}, 4),
         makeTransform(0, false, false, 4.0f, {0, 1}, 4)},
        {"zoom below 1", makeTransform(0, false, false, 0.5f, {0.5, 0.5}, 0),
         makeTransform(0, false, false, 1.0f, {0.5, 0.5}, 0)},
        {"zoom above 4", makeTransform(0, false, false, 10.0f, {0.5, 0.5}, 0),
         makeTransform(0, false, false, 4.0f, {0.5, 0.5}, 0)},
        {"negative zoom", makeTransform(0, false, false, -2.0f, {0.5, 0.5}, 0),
         makeTransform(0, false, false, 1.0f, {0.5, 0.5}, 0)},
        {"infinite zoom", makeTransform(0, false, false, infinity, {0.5, 0.5}, 0),
         makeTransform(0, false, false, 4.0f, {0.5, 0.5}, 0)},
        {"pan outside the picture", makeTransform(0, false, false, 1.0f, {-1, 2}, 0),
         makeTransform(0, false, false, 1.0f, {0, 1}, 0)},
        {"behaviour 7", makeTransform(0, false, false, 1.0f, {0.5, 0.5}, 7),
         makeTransform(0, false, false, 1.0f, {0.5, 0.5}, 0)},
        {"behaviour -1", makeTransform(0, false, false, 1.0f, {0.5, 0.5}, -1),
         makeTransform(0, false, false, 1.0f, {0.5, 0.5}, 0)},
        {"rotation and flips are not touched", makeTransform(5, true, true, 1.0f, {0.5, 0.5}, 1),
         makeTransform(5, true, true, 1.0f, {0.5, 0.5}, 1)},
        {"a zoom that is not a number takes the default",
         makeTransform(0, false, false, std::numeric_limits<float>::quiet_NaN(), {0.2, 0.3}, 0),
         makeTransform(0, false, false, 1.0f, {0.2, 0.3}, 0)},
        {"a pan that is not a number takes the default", makeTransform(0, false, false, 2.0f, {nan, 0.1}, 0),
         makeTransform(0, false, false, 2.0f, {0.5, 0.1}, 0)},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        LayerTransform input = c.input;
        LayerTransform expected = c.expected;
        input.gpuLayerTransform = fakeGpuFilter();
        expected.gpuLayerTransform = fakeGpuFilter();
        expectSameFields(core::video::makeValid(input), expected);
    }
}

TEST(LayerTransformRotationTest, SumAndDegrees)
{
    std::int32_t const most = std::numeric_limits<std::int32_t>::max();
    std::int32_t const least = std::numeric_limits<std::int32_t>::min();
    struct SumCase
    {
        std::int32_t a;
        std::int32_t b;
        std::int32_t expected;
    };
    SumCase const sums[] = {
        {0, 0, 0},  {1, 2, 3},       {3, 2, 1},         {3, 1, 0},      {2, 2, 0},
        {5, 0, 1},  {-1, 0, 3},      {0, -2, 2},        {-5, -6, 1},    {-4, -4, 0},
        {1, -3, 2}, {most, most, 2}, {least, least, 0}, {least, -1, 3}, {most, 1, 0},
    };
    for (SumCase const& c : sums) {
        EXPECT_EQ(static_cast<std::int32_t>(core::video::sum(rot(c.a), rot(c.b))), c.expected)
            << "sum of " << c.a << " and " << c.b;
    }

    struct DegreesCase
    {
        std::int32_t rotation;
        float degrees;
    };
    DegreesCase const degrees[] = {{0, 0.0f}, {1, 90.0f}, {2, 180.0f}, {3, 270.0f}, {4, 0.0f}, {-1, 0.0f}, {7, 0.0f}};
    for (DegreesCase const& c : degrees)
        EXPECT_EQ(core::video::rotationToDegrees(rot(c.rotation)), c.degrees) << "rotation " << c.rotation;
}

TEST(LayerTransformRotationTest, CornersMoveWithRotationAndFlips)
{
    // The corners of a quad, clockwise from its top-left.
    QPointF const a(0, 0), b(1, 0), c(1, 1), d(0, 1);
    struct Case
    {
        std::int32_t rotation;
        std::vector<QPointF> expected;
    };
    Case const cases[] = {
        {0, {a, b, c, d}}, {1, {d, a, b, c}}, {2, {c, d, a, b}},
        {3, {b, c, d, a}}, {4, {a, b, c, d}}, {-1, {a, b, c, d}},
    };
    for (Case const& k : cases) {
        std::vector<QPointF> p = {a, b, c, d};
        core::video::rotatePoints(p[0], p[1], p[2], p[3], rot(k.rotation));
        EXPECT_EQ(p, k.expected) << "rotation " << k.rotation;
    }

    std::vector<QPointF> p = {a, b, c, d};
    core::video::flipPointsHorizontal(p[0], p[1], p[2], p[3]);
    EXPECT_EQ(p, (std::vector<QPointF>{b, a, d, c}));
    p = {a, b, c, d};
    core::video::flipPointsVertical(p[0], p[1], p[2], p[3]);
    EXPECT_EQ(p, (std::vector<QPointF>{d, c, b, a}));
}

// ---------------------------------------------------------------------------------------------------------------
// The stream form

// An encoder that knows nothing of our code: qint32 big-endian, bool one byte, double big-endian IEEE 754.
// "transform" prints one hexadecimal line per argument "rotation,flipV,flipH,scale,x,y,behaviour" (a flip byte is
// written as given). "variant" prints a QVariant of a user type, its name in the second argument, holding one.
char const* const pythonEncoder = R"PY(
import struct, sys

def transform(spec):
    r, fv, fh, scale, x, y, b = spec.split(',')
    return (struct.pack('>i', int(r)) + struct.pack('>B', int(fv)) + struct.pack('>B', int(fh))
            + struct.pack('>d', float(scale)) + struct.pack('>d', float(x)) + struct.pack('>d', float(y))
            + struct.pack('>i', int(b)))

def variant(name, spec):
    raw = name.encode('latin-1') + b'\0'
    # QMetaType::User, not null, the type name as a NUL-terminated byte string, the value.
    return struct.pack('>I', 1024) + b'\0' + struct.pack('>I', len(raw)) + raw + transform(spec)

mode = sys.argv[1]
if mode == 'transform':
    for spec in sys.argv[2:]:
        print(transform(spec).hex())
elif mode == 'variant':
    print(variant(sys.argv[2], sys.argv[3]).hex())
else:
    sys.exit('unknown mode ' + mode)
)PY";

std::vector<QByteArray> encodedByPython(QStringList const& arguments)
{
    QByteArray const output =
        test_support::runProgram(QStringLiteral("python3"), QStringList{"-c", pythonEncoder} + arguments);
    std::vector<QByteArray> lines;
    for (QByteArray const& line : output.split('\n')) {
        if (!line.isEmpty())
            lines.push_back(QByteArray::fromHex(line));
    }
    return lines;
}

QByteArray written(LayerTransform const& t)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << t;
    return bytes;
}

// A distinctive transform, so that a read that should not touch its target is seen to have left it.
LayerTransform sentinel()
{
    LayerTransform t = makeTransform(2, true, true, 3.5f, {0.125, 0.875}, 4);
    t.gpuLayerTransform = fakeGpuFilter();
    return t;
}

TEST(LayerTransformStreamTest, WriteThenReadGivesTheSameFields)
{
    LayerTransform const cases[] = {
        LayerTransform(),
        makeTransform(1, false, true, 1.5f, {0, 1}, 1),
        makeTransform(3, true, false, 4.0f, {1, 0}, 2),
        makeTransform(2, true, true, 2.25f, {0.3, 0.7}, 4),
    };
    for (LayerTransform const& original : cases) {
        QByteArray const bytes = written(original);
        // 4 + 1 + 1 + 8 + 2 × 8 + 4 bytes.
        EXPECT_EQ(bytes.size(), 34);
        QDataStream stream(bytes);
        LayerTransform read = sentinel();
        stream >> read;
        ASSERT_EQ(stream.status(), QDataStream::Ok);
        EXPECT_TRUE(stream.atEnd());
        LayerTransform expected = original;
        // The GPU filter is never stored: the target keeps its own.
        expected.gpuLayerTransform = fakeGpuFilter();
        expectSameFields(read, expected);
    }
}

TEST(LayerTransformStreamTest, ReadsBytesOfAnIndependentEncoder)
{
    struct Case
    {
        char const* name;
        QString stored;
        LayerTransform expected;
    };
    Case const cases[] = {
        {"defaults", "0,0,0,1.0,0.5,0.5,0", LayerTransform()},
        {"every field set", "3,1,0,2.5,0.25,0.75,2", makeTransform(3, true, false, 2.5f, {0.25, 0.75}, 2)},
        {"horizontal flip alone", "1,0,1,1.25,0,1,3", makeTransform(1, false, true, 1.25f, {0, 1}, 3)},
        {"a zoom not exact in single precision", "0,0,0,1.1,0.5,0.5,1",
         makeTransform(0, false, false, 1.1f, {0.5, 0.5}, 1)},
        {"behaviour 9", "0,0,0,1.0,0.5,0.5,9", makeTransform(0, false, false, 1.0f, {0.5, 0.5}, 0)},
        {"negative behaviour", "0,0,0,1.0,0.5,0.5,-1", makeTransform(0, false, false, 1.0f, {0.5, 0.5}, 0)},
        {"zoom below range", "0,0,0,0.5,0.5,0.5,0", makeTransform(0, false, false, 1.0f, {0.5, 0.5}, 0)},
        {"zoom above range", "0,0,0,10,0.5,0.5,0", makeTransform(0, false, false, 4.0f, {0.5, 0.5}, 0)},
        {"zoom not a number", "0,0,0,nan,0.5,0.5,0", makeTransform(0, false, false, 1.0f, {0.5, 0.5}, 0)},
        {"pan outside", "0,0,0,1.0,-1,2,0", makeTransform(0, false, false, 1.0f, {0, 1}, 0)},
        {"pan infinite", "0,0,0,1.0,-inf,inf,0", makeTransform(0, false, false, 1.0f, {0, 1}, 0)},
        {"rotation 4", "4,0,0,1.0,0.5,0.5,0", makeTransform(0, false, false, 1.0f, {0.5, 0.5}, 0)},
        {"rotation 5", "5,0,0,1.0,0.5,0.5,0", makeTransform(1, false, false, 1.0f, {0.5, 0.5}, 0)},
        {"rotation -1", "-1,0,0,1.0,0.5,0.5,0", makeTransform(3, false, false, 1.0f, {0.5, 0.5}, 0)},
        {"rotation -6", "-6,0,0,1.0,0.5,0.5,0", makeTransform(2, false, false, 1.0f, {0.5, 0.5}, 0)},
        {"lowest rotation", "-2147483648,0,0,1.0,0.5,0.5,0", makeTransform(0, false, false, 1.0f, {0.5, 0.5}, 0)},
        {"a flip byte other than 1", "0,2,255,1.0,0.5,0.5,0", makeTransform(0, true, true, 1.0f, {0.5, 0.5}, 0)},
    };
    QStringList specs;
    for (Case const& c : cases)
        specs << c.stored;
    std::vector<QByteArray> const fixtures = encodedByPython(QStringList{"transform"} + specs);
    ASSERT_EQ(fixtures.size(), std::size(cases));

    for (std::size_t i = 0; i < fixtures.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        ASSERT_EQ(fixtures[i].size(), 34);
        QDataStream stream(fixtures[i]);
        LayerTransform read = sentinel();
        stream >> read;
        ASSERT_EQ(stream.status(), QDataStream::Ok);
        EXPECT_TRUE(stream.atEnd());
        LayerTransform expected = cases[i].expected;
        expected.gpuLayerTransform = fakeGpuFilter();
        expectSameFields(read, expected);
    }

    // Our writer lays the fields out exactly as the independent encoder does.
    std::vector<QByteArray> const valid = encodedByPython({"transform", "3,1,0,2.5,0.25,0.75,2", "0,0,1,4,1,0,4"});
    ASSERT_EQ(valid.size(), 2u);
    EXPECT_EQ(written(makeTransform(3, true, false, 2.5f, {0.25, 0.75}, 2)).toHex(), valid[0].toHex());
    EXPECT_EQ(written(makeTransform(0, false, true, 4.0f, {1, 0}, 4)).toHex(), valid[1].toHex());
}

TEST(LayerTransformStreamTest, ShortStreamFailsAndLeavesTheTarget)
{
    std::vector<QByteArray> const fixtures = encodedByPython({"transform", "1,1,1,2.0,0.25,0.75,3"});
    ASSERT_EQ(fixtures.size(), 1u);
    QByteArray const& whole = fixtures[0];
    ASSERT_EQ(whole.size(), 34);

    // Every prefix ends inside some field, the empty one included. Each is a buffer of its own exact size, so that
    // a read past its end is one that the sanitizers see.
    for (int length = 0; length < whole.size(); ++length) {
        SCOPED_TRACE(testing::Message() << length << " bytes");
        QByteArray const prefix(whole.constData(), length);
        QDataStream stream(prefix);
        LayerTransform read = sentinel();
        stream >> read;
        EXPECT_EQ(stream.status(), QDataStream::ReadPastEnd);
        expectSameFields(read, sentinel());
    }

    // A stream already failed is not read from, so two values in a row cannot be shifted by one short read.
    QByteArray twice = whole + whole;
    QDataStream stream(twice);
    stream.setStatus(QDataStream::ReadCorruptData);
    LayerTransform read = sentinel();
    stream >> read;
    EXPECT_EQ(stream.status(), QDataStream::ReadCorruptData);
    expectSameFields(read, sentinel());
    EXPECT_EQ(stream.device()->pos(), 0);
}

TEST(LayerTransformStreamTest, ValuesFollowEachOtherInOneStream)
{
    std::vector<QByteArray> const fixtures = encodedByPython({"transform", "1,0,0,2.0,0,0,0", "-3,1,0,1.0,1,1,6"});
    ASSERT_EQ(fixtures.size(), 2u);
    QByteArray const bytes = fixtures[0] + fixtures[1];
    QDataStream stream(bytes);
    LayerTransform first, second;
    stream >> first >> second;
    ASSERT_EQ(stream.status(), QDataStream::Ok);
    EXPECT_TRUE(stream.atEnd());
    expectSameFields(first, makeTransform(1, false, false, 2.0f, {0, 0}, 0));
    expectSameFields(second, makeTransform(1, true, false, 1.0f, {1, 1}, 0));
}

TEST(LayerTransformStreamTest, TravelsInVariantsUnderBothNames)
{
    core::video::registerLayerTransformMetaType();
    int const id = qMetaTypeId<LayerTransform>();
    EXPECT_EQ(QMetaType::type("core::video::LayerTransform"), id);
    EXPECT_EQ(QMetaType::type("video_transform"), id);

    // Through our own writer and reader.
    LayerTransform const original = makeTransform(3, false, true, 1.75f, {0.2, 0.9}, 1);
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << QVariant::fromValue(original);
        ASSERT_EQ(out.status(), QDataStream::Ok);
    }
    {
        QDataStream in(bytes);
        QVariant value;
        in >> value;
        ASSERT_EQ(in.status(), QDataStream::Ok);
        ASSERT_EQ(value.userType(), id);
        expectSameFields(value.value<LayerTransform>(), original);
    }

    // Values that older settings stored under the older name, and ones written under the current name.
    for (char const* name : {"video_transform", "core::video::LayerTransform"}) {
        SCOPED_TRACE(name);
        std::vector<QByteArray> const stored = encodedByPython({"variant", name, "7,1,0,3.0,0.5,-0.5,2"});
        ASSERT_EQ(stored.size(), 1u);
        QDataStream in(stored[0]);
        QVariant value;
        in >> value;
        ASSERT_EQ(in.status(), QDataStream::Ok);
        ASSERT_EQ(value.userType(), id);
        expectSameFields(value.value<LayerTransform>(), makeTransform(3, true, false, 3.0f, {0.5, 0}, 2));
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Drawing through the software painter

QRgb const kRed = qRgb(255, 0, 0);
QRgb const kGreen = qRgb(0, 255, 0);
QRgb const kBlue = qRgb(0, 0, 255);
QRgb const kYellow = qRgb(255, 255, 0);
QRgb const kBackground = qRgb(255, 255, 255);

QImage imageOf(std::vector<std::vector<QRgb>> const& rows)
{
    QImage image(int(rows.front().size()), int(rows.size()), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, rows[y][x]);
    }
    return image;
}

// A 4 x 4 picture whose pixels all differ, so that any window of it is recognised.
QImage numberedImage()
{
    QImage image(4, 4, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x)
            image.setPixel(x, y, qRgb(40 + 60 * x, 40 + 60 * y, 128));
    }
    return image;
}

struct Drawn
{
    QImage canvas;
    QRect out{1, 2, 3, 4};
};

// Draws with a plain painter (no smoothing, so that whole-number zooms and quarter turns are exact) onto a white
// canvas.
Drawn drawOnto(QSize canvasSize, QImage const& image, QRectF const& target, LayerTransform const* transform,
               QRectF const* source = nullptr)
{
    Drawn drawn;
    drawn.canvas = QImage(canvasSize, QImage::Format_ARGB32_Premultiplied);
    drawn.canvas.fill(kBackground);
    QPainter painter(&drawn.canvas);
    if (source)
        core::video::drawImageWithTransform(image, &painter, target, *source, transform, &drawn.out);
    else
        core::video::drawImageWithTransform(image, &painter, target, transform, &drawn.out);
    // The painter's state is given back as it was.
    EXPECT_FALSE(painter.hasClipping());
    EXPECT_TRUE(painter.transform().isIdentity());
    painter.end();
    return drawn;
}

// Compares every pixel of the canvas with the expected one; the first difference is reported.
testing::AssertionResult pixelsAre(QImage const& canvas, std::function<QRgb(int x, int y)> const& expected)
{
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            QRgb const want = expected(x, y);
            if (canvas.pixel(x, y) != want) {
                return testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << std::hex
                                                   << canvas.pixel(x, y) << ", expected " << want;
            }
        }
    }
    return testing::AssertionSuccess();
}

// The expected picture inside the target rectangle at (left, top), background around it.
std::function<QRgb(int, int)> gridAt(int left, int top, std::vector<std::vector<QRgb>> const& rows)
{
    return [=](int x, int y) {
        int const row = y - top;
        int const column = x - left;
        if (row < 0 || column < 0 || row >= int(rows.size()) || column >= int(rows[row].size()))
            return kBackground;
        return rows[row][column];
    };
}

TEST(LayerTransformDrawTest, QuarterTurnsAndFlips)
{
    // red green
    // blue yellow
    QImage const image = imageOf({{kRed, kGreen}, {kBlue, kYellow}});
    struct Case
    {
        char const* name;
        std::int32_t rotation;
        bool flipH;
        bool flipV;
        std::vector<std::vector<QRgb>> expected;
    };
    std::vector<Case> const cases = {
        {"as it is", 0, false, false, {{kRed, kGreen}, {kBlue, kYellow}}},
        {"90 degrees clockwise", 1, false, false, {{kBlue, kRed}, {kYellow, kGreen}}},
        {"180 degrees", 2, false, false, {{kYellow, kBlue}, {kGreen, kRed}}},
        {"270 degrees", 3, false, false, {{kGreen, kYellow}, {kRed, kBlue}}},
        {"rotation 4 is none", 4, false, false, {{kRed, kGreen}, {kBlue, kYellow}}},
        {"rotation 5 is a quarter turn", 5, false, false, {{kBlue, kRed}, {kYellow, kGreen}}},
        {"rotation -1 is three quarter turns", -1, false, false, {{kGreen, kYellow}, {kRed, kBlue}}},
        {"left to right", 0, true, false, {{kGreen, kRed}, {kYellow, kBlue}}},
        {"top to bottom", 0, false, true, {{kBlue, kYellow}, {kRed, kGreen}}},
        {"both flips are half a turn", 0, true, true, {{kYellow, kBlue}, {kGreen, kRed}}},
        // The mirror applies to the picture before it turns.
        {"mirrored, then a quarter turn", 1, true, false, {{kYellow, kGreen}, {kBlue, kRed}}},
        {"upside down, then a quarter turn", 1, false, true, {{kRed, kBlue}, {kGreen, kYellow}}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        LayerTransform t;
        t.rotation = rot(c.rotation);
        t.flipHorizontal = c.flipH;
        t.flipVertical = c.flipV;
        Drawn const drawn = drawOnto(QSize(6, 6), image, QRectF(2, 1, 2, 2), &t);
        EXPECT_TRUE(pixelsAre(drawn.canvas, gridAt(2, 1, c.expected)));
        EXPECT_EQ(drawn.out, QRect(2, 1, 2, 2));
    }
}

TEST(LayerTransformDrawTest, QuarterTurnsFitTheSwappedSize)
{
    // 4 x 2: left half red, right half blue; turned a quarter it is 2 x 4 and fills a 2 x 4 target exactly.
    QImage const image = imageOf({{kRed, kRed, kBlue, kBlue}, {kRed, kRed, kBlue, kBlue}});
    struct Case
    {
        std::int32_t rotation;
        QRgb top;
        QRgb bottom;
    };
    Case const cases[] = {{1, kRed, kBlue}, {5, kRed, kBlue}, {3, kBlue, kRed}, {-1, kBlue, kRed}};
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << "rotation " << c.rotation);
        LayerTransform t;
        t.rotation = rot(c.rotation);
        Drawn const drawn = drawOnto(QSize(4, 6), image, QRectF(1, 1, 2, 4), &t);
        EXPECT_TRUE(pixelsAre(
            drawn.canvas, gridAt(1, 1, {{c.top, c.top}, {c.top, c.top}, {c.bottom, c.bottom}, {c.bottom, c.bottom}})));
        EXPECT_EQ(drawn.out, QRect(1, 1, 2, 4));
    }

    // At full size: a 1920 x 1080 picture turned a quarter fills a 1080 x 1920 target, corner to corner.
    QImage full(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    full.fill(kGreen);
    full.setPixel(0, 1079, kRed);  // bottom-left: becomes the top-left
    full.setPixel(1919, 0, kBlue); // top-right: becomes the bottom-right
    LayerTransform t;
    t.rotation = Rotation::Rotate90;
    Drawn const drawn = drawOnto(QSize(1080, 1920), full, QRectF(0, 0, 1080, 1920), &t);
    EXPECT_EQ(drawn.out, QRect(0, 0, 1080, 1920));
    EXPECT_EQ(drawn.canvas.pixel(0, 0), kRed);
    EXPECT_EQ(drawn.canvas.pixel(1079, 1919), kBlue);
    EXPECT_EQ(drawn.canvas.pixel(1079, 0), kGreen);
    EXPECT_EQ(drawn.canvas.pixel(0, 1919), kGreen);
}

TEST(LayerTransformDrawTest, DefaultFitsCentredWithLetterbox)
{
    // 4 x 2 into 4 x 4: rows 1 and 4 of the target stay empty. A null transform is the default one.
    QImage const image = imageOf({{kRed, kGreen, kBlue, kYellow}, {kYellow, kBlue, kGreen, kRed}});
    LayerTransform const defaults;
    for (LayerTransform const* t : {static_cast<LayerTransform const*>(nullptr), &defaults}) {
        SCOPED_TRACE(t ? "default transform" : "null transform");
        Drawn const drawn = drawOnto(QSize(6, 6), image, QRectF(1, 1, 4, 4), t);
        EXPECT_TRUE(
            pixelsAre(drawn.canvas, gridAt(1, 2, {{kRed, kGreen, kBlue, kYellow}, {kYellow, kBlue, kGreen, kRed}})));
        EXPECT_EQ(drawn.out, QRect(1, 2, 4, 2));
    }

    // The pan has no effect along an axis where the picture does not overflow.
    for (QPointF position : {QPointF(0, 0), QPointF(1, 1), QPointF(0, 1)}) {
        LayerTransform t;
        t.position = position;
        EXPECT_EQ(drawOnto(QSize(6, 6), image, QRectF(1, 1, 4, 4), &t).canvas,
                  drawOnto(QSize(6, 6), image, QRectF(1, 1, 4, 4), nullptr).canvas)
            << position.x() << ", " << position.y();
    }
}

TEST(LayerTransformDrawTest, ZoomShowsThePannedWindow)
{
    // Zoom 2 of a 4 x 4 picture in a 4 x 4 target: each picture pixel covers 2 x 2, and the target shows a 2 x 2
    // window of the picture whose top-left picture pixel depends on the pan.
    QImage const image = numberedImage();
    struct Case
    {
        QPointF position;
        int column;
        int row;
    };
    Case const cases[] = {
        {{0, 0.5}, 0, 1},   // the left half of the width, the middle half of the height
        {{1, 0.5}, 2, 1},   // the right half of the width
        {{0.5, 0.5}, 1, 1}, // the middle
        {{0.5, 0}, 1, 0},   {{0.5, 1}, 1, 2}, {{0, 0}, 0, 0}, {{1, 1}, 2, 2},
    };
    QRect const target(2, 3, 4, 4);
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << "position " << c.position.x() << ", " << c.position.y());
        LayerTransform t;
        t.scale = 2.0f;
        t.position = c.position;
        Drawn const drawn = drawOnto(QSize(8, 9), image, target, &t);
        EXPECT_TRUE(pixelsAre(drawn.canvas, [&](int x, int y) {
            if (!target.contains(x, y))
                return kBackground;
            return image.pixel(c.column + (x - target.left()) / 2, c.row + (y - target.top()) / 2);
        }));
        // The picture overflows the target; what is reported is clipped to it.
        EXPECT_EQ(drawn.out, target);
    }
}

TEST(LayerTransformDrawTest, ZoomWithQuarterTurnPansOnScreenAxes)
{
    // The pan is where the window lies on screen, after the turn: position (0, 0) shows the screen's top-left of
    // the turned picture. Turned a quarter clockwise, that is the picture's bottom-left corner.
    QImage const image = numberedImage();
    LayerTransform t;
    t.rotation = Rotation::Rotate90;
    t.scale = 2.0f;
    t.position = QPointF(0, 0);
    QRect const target(0, 0, 4, 4);
    Drawn const drawn = drawOnto(QSize(4, 4), image, target, &t);
    EXPECT_TRUE(pixelsAre(drawn.canvas, [&](int x, int y) {
        // Screen pixel (x, y) of the turned, doubled picture comes from picture column y / 2, row 3 - x / 2.
        return image.pixel(y / 2, 3 - x / 2);
    }));
}

TEST(LayerTransformDrawTest, SourceRectangleAndStretch)
{
    QImage const image = numberedImage();
    // The lower-right 2 x 2 of the picture, stretched to 4 x 2.
    QRectF const source(2, 2, 2, 2);
    LayerTransform t;
    t.scaleBehavior = ScaleBehavior::Stretch;
    Drawn const drawn = drawOnto(QSize(6, 4), image, QRectF(1, 1, 4, 2), &t, &source);
    EXPECT_TRUE(pixelsAre(drawn.canvas, [&](int x, int y) {
        if (x < 1 || x >= 5 || y < 1 || y >= 3)
            return kBackground;
        return image.pixel(2 + (x - 1) / 2, 2 + (y - 1));
    }));
    EXPECT_EQ(drawn.out, QRect(1, 1, 4, 2));
}

TEST(LayerTransformDrawTest, NothingToDraw)
{
    QImage const image = numberedImage();
    QRectF const emptySource(0, 0, 0, 4);
    for (Drawn const& drawn : {drawOnto(QSize(4, 4), QImage(), QRectF(0, 0, 4, 4), nullptr),
                               drawOnto(QSize(4, 4), image, QRectF(0, 0, 0, 4), nullptr),
                               drawOnto(QSize(4, 4), image, QRectF(0, 0, 4, 4), nullptr, &emptySource)}) {
        EXPECT_TRUE(pixelsAre(drawn.canvas, [](int, int) { return kBackground; }));
        EXPECT_EQ(drawn.out, QRect(1, 2, 3, 4));
    }
}

} // namespace layer_transform_test
