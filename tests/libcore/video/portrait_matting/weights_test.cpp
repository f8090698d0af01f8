/*
 * Checks the rules a matting tensor keeps about its shape, its element count and its bytes. Shapes
 * go in through the constructor, elementCount and fromBytes, and one that breaks a rule must come
 * out as an empty tensor or a count of 0, with no exception expected. The last two tests write
 * through data(), fill and zeroOut and read back through constData(). No state is shared, so the
 * tests can run in any order.
 */
#include "libcore/video/portrait_matting/weights.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace weights_test {

using core::video::portrait_matting::DataType;
using core::video::portrait_matting::Weights;

QByteArray floats(std::vector<float> const& values)
{
    // This QByteArray constructor copies the bytes, so the result outlives the temporary vector.
    // The length is in bytes: 4 floats give 16.
    return QByteArray(reinterpret_cast<char const*>(values.data()), int(values.size() * sizeof(float)));
}

struct ShapeCase
{
    char const* what;
    std::vector<unsigned int> shape;
    bool empty;
    std::size_t count;
};

TEST(MattingWeightsTensor, AShapeMakesATensorOfItsProductOrAnEmptyOne)
{
    ShapeCase const cases[] = {
        {"2 x 3", {2, 3}, false, 6},
        {"one dimension", {5}, false, 5},
        {"a zero dimension", {2, 0}, true, 0},
        {"a zero in the middle", {3, 0, 2}, true, 0},
        {"no dimensions", {}, true, 0},
        {"one element past 64 Mi", {64 * 1024 * 1024 + 1}, true, 0},
        // In 32 bits 65536 x 65536 is 0 and 65536 x 65537 is 65536: the product must not wrap.
        {"a product of 2^32", {65536, 65536}, true, 0},
        {"a product that wraps to 65536", {65536, 65537}, true, 0},
        {"a product far past 2^64 in 32-bit steps", {4294967295u, 4294967295u, 4294967295u}, true, 0},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        Weights const tensor(DataType::Float32, c.shape);
        EXPECT_EQ(tensor.isEmpty(), c.empty);
        EXPECT_EQ(tensor.totalCount(), c.count);
        EXPECT_EQ(std::size_t(tensor.bytes().size()), c.count * 4);
        // An empty tensor does not keep the shape it was asked for: {2, 0} reads back as no
        // dimensions at all.
        EXPECT_EQ(tensor.shape(), c.empty ? std::vector<unsigned int>{} : c.shape);
        EXPECT_EQ(tensor.constData() == nullptr, c.empty);
    }
}

TEST(MattingWeightsTensor, ElementCountsAreBoundedAt64MiWithoutWrapping)
{
    // The bound itself is allowed: 1024 x 1024 x 64 is 67108864, exactly MaxElements, while a last
    // factor of 65 goes past it and gives 0.
    EXPECT_EQ(Weights::elementCount({1024, 1024, 64}), Weights::MaxElements);
    EXPECT_EQ(Weights::elementCount({1024, 1024, 64, 1}), Weights::MaxElements);
    EXPECT_EQ(Weights::elementCount({1024, 1024, 65}), 0u);
    EXPECT_EQ(Weights::elementCount({65536, 65537}), 0u);
    EXPECT_EQ(Weights::elementCount({7, 0, 9}), 0u);
    EXPECT_EQ(Weights::elementCount({96, 1, 3, 3}), 864u);
}

TEST(MattingWeightsTensor, BytesMakeATensorOnlyOfTheShapesLengthAndFiniteElements)
{
    float const nan = std::numeric_limits<float>::quiet_NaN();
    float const infinity = std::numeric_limits<float>::infinity();
    struct Case
    {
        char const* what;
        std::vector<unsigned int> shape;
        QByteArray bytes;
        bool empty;
    } const cases[] = {
        {"the shape's length", {2, 2}, floats({1, 2, 3, 4}), false},
        {"one byte too many", {2, 2}, floats({1, 2, 3, 4}) + 'x', true},
        {"one byte too few", {2, 2}, floats({1, 2, 3, 4}).chopped(1), true},
        {"a zero dimension", {2, 0}, QByteArray(), true},
        {"a NaN", {3}, floats({1, nan, 3}), true},
        {"an infinity", {3}, floats({1, 2, infinity}), true},
        {"a negative infinity", {1}, floats({-infinity}), true},
        {"the largest float and the smallest subnormal", {2}, floats({3.4028235e38f, 1e-45f}), false},
        // 65536 x 65537 x 4 is 262144 in 32 bits: these bytes would pass a wrapped product.
        {"the length of a wrapped product", {65536, 65537}, QByteArray(262144, '\0'), true},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        Weights const tensor = Weights::fromBytes(c.shape, c.bytes);
        EXPECT_EQ(tensor.isEmpty(), c.empty);
        if (!c.empty) {
            EXPECT_EQ(tensor.shape(), c.shape);
            // The comparison is of raw bytes, so a smallest subnormal turned into zero on the way
            // in would show here.
            EXPECT_EQ(std::memcmp(tensor.constData(), c.bytes.constData(), std::size_t(c.bytes.size())), 0);
        }
    }
}

TEST(MattingWeightsTensor, CopiesShareTheBytesUntilOneIsWritten)
{
    Weights original = Weights::fromBytes({3}, floats({1, 2, 3}));
    Weights copy = original;
    EXPECT_EQ(copy.constData(), original.constData()) << "a copy shares the elements";

    // Asking for writable data is what parts the copy from the original. The checks around it use
    // constData(), which must leave the sharing alone.
    copy.data()[1] = 20;
    EXPECT_NE(copy.constData(), original.constData());
    EXPECT_EQ(original.constData()[1], 2.0f) << "writing a copy leaves the original as it was";
    EXPECT_EQ(copy.constData()[1], 20.0f);
}

TEST(MattingWeightsTensor, FillAndZeroOutSetEveryElement)
{
    Weights tensor(DataType::Float32, {2, 3});
    tensor.fill(1.5f);
    for (std::size_t i = 0; i < tensor.totalCount(); ++i)
        EXPECT_EQ(tensor.constData()[i], 1.5f);
    tensor.zeroOut();
    for (std::size_t i = 0; i < tensor.totalCount(); ++i)
        EXPECT_EQ(tensor.constData()[i], 0.0f);

    // A tensor without elements has a null data pointer, so filling and zeroing it must do nothing
    // and leave it empty.
    Weights empty;
    empty.fill(1.0f);
    empty.zeroOut();
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_EQ(empty.data(), nullptr);
}

} // namespace weights_test
