/*
 * Exercises ConvolutionDataSource, which holds a convolution's settings and configured tensors and
 * builds the loaded tensors from them on load(). The first two tests go through tables of
 * geometries and batch norms and look only at isValid(). The others follow a source through its
 * life: setters first, then descriptor(), load(), the loaded tensors, purge() and copying. Small
 * helpers build tensors with predictable elements, so results are compared exactly, without a
 * tolerance.
 */
#include "libcore/video/portrait_matting/engines/mac/mps/convolution_data_source.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace data_source_test {

using core::video::portrait_matting::DataType;
using core::video::portrait_matting::Weights;
using core::video::portrait_matting::mac::ConvolutionDataSource;

// Callers pass as many values as the product of the shape, such as one value for {1, 1, 1, 1}.
Weights tensor(std::vector<unsigned int> const& shape, std::vector<float> const& values)
{
    // QByteArray takes its length in bytes, hence the multiplication by sizeof(float), and it
    // copies them, so the tensor does not depend on the caller's vector.
    return Weights::fromBytes(
        shape, QByteArray(reinterpret_cast<char const*>(values.data()), int(values.size() * sizeof(float))));
}

// A tensor of that shape whose elements are 0, 1, 2 ...
Weights counting(std::vector<unsigned int> const& shape)
{
    // Each element equals its own flat index, so an element that lands in the wrong place shows.
    // The largest shape here, {48, 24, 3, 3}, has 10368 elements, and a float holds such integers
    // exactly.
    Weights made(DataType::Float32, shape);
    for (std::size_t i = 0; i < made.totalCount(); ++i)
        made.data()[i] = float(i);
    return made;
}

// Gives a one-dimensional tensor, the form the batch norm tests need: one value per output
// channel.
Weights filled(unsigned int count, float value)
{
    Weights made(DataType::Float32, {count});
    made.fill(value);
    return made;
}

// Copies the elements out in storage order, so that a failed comparison prints both lists.
std::vector<float> elements(Weights const& weights)
{
    return std::vector<float>(weights.constData(), weights.constData() + weights.totalCount());
}

struct ValidityCase
{
    char const* what;
    unsigned int in, out, kernel, stride, groups;
    std::vector<unsigned int> weights; // empty: no weights
    std::vector<unsigned int> bias;    // empty: no bias
    bool valid;
};

TEST(MattingDataSource, ValidityFollowsTheGeometryAndTheTensorShapes)
{
    // Valid weights have the shape {out, in / groups, kernel, kernel}: 8 inputs in 2 groups need
    // {8, 4, 1, 1}. A consistent shape is not enough: 6 inputs in 3 groups match {6, 2, 1, 1} and
    // are still rejected, as is a source of 24 groups with 48 outputs.
    ValidityCase const cases[] = {
        {"depthwise 24", 24, 24, 3, 1, 24, {24, 1, 3, 3}, {}, true},
        {"depthwise with another output count", 24, 48, 3, 1, 24, {48, 1, 3, 3}, {}, false},
        {"8 in 8 out in 2 groups", 8, 8, 1, 1, 2, {8, 4, 1, 1}, {}, true},
        {"6 in 6 out in 3 groups (2 per group)", 6, 6, 1, 1, 3, {6, 2, 1, 1}, {}, false},
        {"7 inputs in 2 groups", 7, 8, 1, 1, 2, {}, {}, false},
        {"9 outputs in 2 groups", 8, 9, 1, 1, 2, {}, {}, false},
        {"grouped weights of the whole input", 8, 8, 1, 1, 2, {8, 8, 1, 1}, {}, false},
        {"plain 1 x 1", 24, 48, 1, 1, 1, {48, 24, 1, 1}, {}, true},
        {"weights of another kernel", 24, 48, 1, 1, 1, {48, 24, 3, 3}, {}, false},
        {"weights of three dimensions", 24, 48, 1, 1, 1, {48, 24, 1}, {}, false},
        {"no weights", 4, 8, 3, 2, 1, {}, {}, true},
        {"a bias of the outputs", 4, 8, 3, 2, 1, {8, 4, 3, 3}, {8}, true},
        {"a bias one too long", 4, 8, 3, 2, 1, {8, 4, 3, 3}, {9}, false},
        {"stride 0", 4, 8, 3, 0, 1, {}, {}, false},
        {"kernel 0", 4, 8, 0, 1, 1, {}, {}, false},
        {"no inputs", 0, 8, 3, 1, 1, {}, {}, false},
        {"no outputs", 4, 0, 3, 1, 1, {}, {}, false},
        {"groups 0", 4, 8, 3, 1, 0, {}, {}, false},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        // An empty shape becomes a default Weights, which counts as valid as long as the geometry
        // is.
        ConvolutionDataSource source(c.in, c.out, c.kernel, c.stride,
                                     c.weights.empty() ? Weights() : counting(c.weights));
        // Rows with one group skip the setter and so also check that one group is the default; the
        // row with 0 does reach it.
        if (c.groups != 1)
            source.setGroups(c.groups);
        if (!c.bias.empty())
            source.setBias(counting(c.bias));
        EXPECT_EQ(source.isValid(), c.valid);
    }
}

TEST(MattingDataSource, TheBatchNormMustFitTheOutputsAndGiveFiniteFactors)
{
    struct Case
    {
        char const* what;
        unsigned int meanLength, varianceLength;
        float variance, epsilon, gamma;
        bool valid;
    } const cases[] = {
        {"four tensors of the outputs", 8, 8, 1.0f, 1e-5f, 1.0f, true},
        {"a variance one too long", 8, 9, 1.0f, 1e-5f, 1.0f, false},
        {"a variance one too short", 8, 7, 1.0f, 1e-5f, 1.0f, false},
        {"a mean missing", 0, 8, 1.0f, 1e-5f, 1.0f, false},
        {"variance 0 with an epsilon", 8, 8, 0.0f, 1e-5f, 1.0f, true},
        {"variance and epsilon 0", 8, 8, 0.0f, 0.0f, 1.0f, false},
        {"a variance below minus epsilon", 8, 8, -1.0f, 0.5f, 1.0f, false},
        {"a factor past the floats", 8, 8, 1e-38f, 0.0f, 1e38f, false},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        // With 8 outputs, 8 is the only length that fits the batch norm tensors.
        ConvolutionDataSource source(4, 8, 1, 1, counting({8, 4, 1, 1}));
        // A mean length of 0 stands for a tensor that was never given. The scale and the shift
        // keep the right length in every row, so a length failure comes from the mean or the
        // variance.
        source.addBatchNorm(c.meanLength ? filled(c.meanLength, 0.5f) : Weights(), filled(c.varianceLength, c.variance),
                            filled(8, c.gamma), filled(8, 0.0f), c.epsilon);
        EXPECT_EQ(source.isValid(), c.valid);
    }
}

TEST(MattingDataSource, TheDescriptorTellsDepthwiseAndGroupedConvolutionsApart)
{
    ConvolutionDataSource depthwise(24, 24, 3, 2, counting({24, 1, 3, 3}));
    // As many groups as inputs and outputs, with one input per group, is what makes the source
    // depthwise.
    depthwise.setGroups(24);
    depthwise.addReLU();
    auto const d = depthwise.descriptor();
    EXPECT_TRUE(d.depthwise);
    EXPECT_EQ(d.groups, 1u) << "a depthwise descriptor takes no groups";
    EXPECT_EQ(d.kernelWidth, 3u);
    EXPECT_EQ(d.kernelHeight, 3u);
    EXPECT_EQ(d.strideX, 2u);
    EXPECT_EQ(d.strideY, 2u);
    EXPECT_EQ(d.inputChannels, 24u);
    EXPECT_EQ(d.outputChannels, 24u);
    EXPECT_TRUE(d.relu);

    // Two groups of 4 inputs each stay an ordinary convolution, and the descriptor carries the
    // group count through.
    ConvolutionDataSource grouped(8, 8, 1, 1, counting({8, 4, 1, 1}));
    grouped.setGroups(2);
    EXPECT_FALSE(grouped.descriptor().depthwise);
    EXPECT_EQ(grouped.descriptor().groups, 2u);
    EXPECT_FALSE(grouped.descriptor().relu);
}

TEST(MattingDataSource, LoadingLaysTheWeightsOutOutputKernelRowColumnInput)
{
    // [O 2, I 3, H 2, W 1]: element [o, i, y, x] = 6 o + 2 i + y.
    ConvolutionDataSource source(3, 2, 2, 1, Weights());
    // The tensor is 2 high but 1 wide although the source was made with kernel 2: load() goes by
    // the tensor's own shape. Unequal sides also let the shape check tell rows from columns.
    source.setWeights(counting({2, 3, 2, 1}));
    EXPECT_TRUE(source.loadedWeights().isEmpty()) << "nothing is loaded before load()";
    ASSERT_TRUE(source.load());
    EXPECT_EQ(source.loadedWeights().shape(), (std::vector<unsigned int>{2, 2, 1, 3}));
    // [o, y, x, i]
    EXPECT_EQ(elements(source.loadedWeights()), (std::vector<float>{0, 2, 4, 1, 3, 5, 6, 8, 10, 7, 9, 11}));
    EXPECT_EQ(source.biasTerms(), nullptr) << "no bias and no batch norm: no bias terms";
}

TEST(MattingDataSource, TheBatchNormIsFoldedIntoTheLoadedCopy)
{
    // Weight 1.5, no bias, mean 0.5, variance 0.75, epsilon 0.25, scale 2, shift 1: factor 2, weight 3 and bias
    // 2 x 0 + (1 - 0.5 x 2) = 0.
    Weights const weight = tensor({1, 1, 1, 1}, {1.5f});
    ConvolutionDataSource source(1, 1, 1, 1, weight);
    // The sum 0.75 + 0.25 is exactly 1, so the root and the products are exact floats.
    source.addBatchNorm(tensor({1}, {0.5f}), tensor({1}, {0.75f}), tensor({1}, {2.0f}), tensor({1}, {1.0f}), 0.25f);
    ASSERT_TRUE(source.isValid());
    source.load();
    EXPECT_EQ(elements(source.loadedWeights()), std::vector<float>{3.0f});
    EXPECT_EQ(elements(source.loadedBias()), std::vector<float>{0.0f});
    // The batch norm alone brings bias terms into being, even where their value comes out as 0.
    ASSERT_NE(source.biasTerms(), nullptr);
    EXPECT_EQ(weight.constData()[0], 1.5f) << "the configured weights are left alone";

    // With a bias of its own, 0.5: 2 x 0.5 + 0 = 1; a second batch norm changes nothing.
    source.setBias(tensor({1}, {0.5f}));
    // Had this one replaced the first, the weight would be 1.5 x 10 = 15; stacked on it, 3 x 10 =
    // 30.
    source.addBatchNorm(tensor({1}, {0}), tensor({1}, {1}), tensor({1}, {10}), tensor({1}, {10}), 0.0f);
    // Loading again without a purge starts from the configured 1.5; folding into the loaded copy
    // would give 6.
    source.load();
    EXPECT_EQ(elements(source.loadedWeights()), std::vector<float>{3.0f});
    EXPECT_EQ(elements(source.loadedBias()), std::vector<float>{1.0f});
}

TEST(MattingDataSource, MissingWeightsLoadAsZerosOfTheKernelsLayout)
{
    ConvolutionDataSource source(8, 8, 3, 1, Weights());
    // The groups shape the zeros too: 8 inputs in 2 groups leave 4 in the last dimension.
    source.setGroups(2);
    source.load();
    EXPECT_EQ(source.loadedWeights().shape(), (std::vector<unsigned int>{8, 3, 3, 4}));
    EXPECT_EQ(elements(source.loadedWeights()), std::vector<float>(8 * 3 * 3 * 4, 0.0f));
    EXPECT_EQ(source.biasTerms(), nullptr);
}

TEST(MattingDataSource, PurgeThenLoadGivesTheSameTensorsAgain)
{
    ConvolutionDataSource source(4, 8, 3, 2, counting({8, 4, 3, 3}));
    // The variances run from 0 to 7, so the first channel has a finite factor only because of the
    // epsilon.
    source.addBatchNorm(filled(8, 0.25f), counting({8}), filled(8, 1.5f), filled(8, -1.0f), 1e-5f);
    source.addReLU();
    source.load();
    // These hold the first result past the purge, to be compared byte for byte with the second.
    Weights const weights = source.loadedWeights();
    Weights const bias = source.loadedBias();
    source.purge();
    EXPECT_TRUE(source.loadedWeights().isEmpty());
    EXPECT_EQ(source.weights(), nullptr);
    EXPECT_EQ(source.biasTerms(), nullptr);
    source.load();
    EXPECT_EQ(source.loadedWeights().bytes(), weights.bytes());
    EXPECT_EQ(source.loadedBias().bytes(), bias.bytes());
}

TEST(MattingDataSource, ACopyOfADepthwiseSourceIsDepthwiseWithItsSettings)
{
    ConvolutionDataSource source(24, 24, 3, 2, counting({24, 1, 3, 3}));
    source.setGroups(24);
    source.addBatchNorm(filled(24, 0.0f), filled(24, 1.0f), filled(24, 2.0f), filled(24, 0.5f), 1e-5f);
    source.addReLU();
    // The copy is taken before any load, so each source has to build its tensors from its own
    // settings.
    ConvolutionDataSource copy = source;
    EXPECT_EQ(copy.groups(), 24u);
    EXPECT_TRUE(copy.descriptor().depthwise);
    EXPECT_TRUE(copy.hasReLU());
    EXPECT_TRUE(copy.hasBatchNorm());
    EXPECT_TRUE(copy.isValid());
    source.load();
    copy.load();
    EXPECT_EQ(copy.loadedWeights().bytes(), source.loadedWeights().bytes());
    EXPECT_EQ(copy.loadedBias().bytes(), source.loadedBias().bytes());
}

} // namespace data_source_test
