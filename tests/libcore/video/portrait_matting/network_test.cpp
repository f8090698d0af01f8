/*
 * Tests the matting network from its weights to its mask, without the rest of the program. Weights
 * are made by kind and seed and cached on disk; a test either loads them through the decoder as
 * they are, or reads the plain tree, edits it and has that parsed. A Matter is built from the
 * decoder and an input size, and a valid one turns a picture and a previous alpha into a grayscale
 * mask of half that size. The masks are held against a NumPy reference, or against values worked
 * out from weights with a known effect. The last test takes the image pool on its own.
 */
#include "libcore/video/portrait_matting/engines/mac/mps/matter.h"
#include "libcore/video/portrait_matting/engines/mac/mps/matter_opencv.h"
#include "libcore/video/portrait_matting/json_decoder.h"
#include "libcore/video/portrait_matting/weights_key.h"

#include "tests/support/matting_weights.h"
#include "tests/support/temp_folder.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace network_test {

using core::video::portrait_matting::JSONDecoder;
using core::video::portrait_matting::mac::ImagePool;
using core::video::portrait_matting::mac::Matter;

// Both sizes divide by 16 in each direction, which the network's four halvings need: 256 x 144
// goes down to 16 x 9, and 112 x 112 to 7 x 7.
QSize const large(256, 144);
QSize const small(112, 112);

// The weights of a kind (and seed), made once per program.
test_support::MattingWeights const& weightsOf(QString const& kind, int seed = 1)
{
    // Static, so that the files stay on disk for later calls: the cached entries hold paths into
    // this folder.
    static test_support::TempFolder folder;
    static std::map<QString, test_support::MattingWeights> made;
    // Serves as the map key and as the name in the folder, "random" with seed 2 giving "random2".
    // A kind must not end in a digit, or two pairs could share a name.
    QString const name = kind + QString::number(seed);
    auto found = made.find(name);
    if (found == made.end()) {
        found =
            made.emplace(name, test_support::makeMattingWeights(
                                   kind, QString::fromStdString((folder.path() / name.toStdString()).string()),
                                   QStringLiteral(VZ_MATTING_WEIGHTS_KEY), QStringLiteral(VZ_MATTING_WEIGHTS_IV), seed))
                .first;
    }
    // Checked on cached entries too, so a failure to make the weights shows in each test that uses
    // them, not just the first. The reference returned stays valid, since a std::map doesn't move
    // its elements when others are added.
    EXPECT_TRUE(found->second.error.isEmpty()) << found->second.error.toStdString();
    return found->second;
}

QJsonObject treeOf(QString const& kind, int seed = 1)
{
    // EXPECT is used in the helpers that return a value because gtest's ASSERT macros only work in
    // functions returning void. After a failed open the tree comes back empty and the test goes
    // on.
    QFile file(weightsOf(kind, seed).tree);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QJsonDocument::fromJson(file.readAll()).object();
}

// The tree with the member at the path ("encoder_2/1/dwise/1/variance") replaced, or removed for an undefined
// value.
QJsonObject edited(QJsonObject tree, QStringList path, QJsonValue const& value)
{
    // The path must not be empty. Tree and path are taken by value, so the caller's tree stays
    // whole and one tree can serve many cases.
    QString const name = path.takeFirst();
    if (path.isEmpty()) {
        if (value.isUndefined())
            tree.remove(name);
        else
            tree[name] = value;
    } else {
        // Rebuilds each object on the way down. A member that is absent or not an object counts as
        // an empty object, so a misspelt path adds members instead of failing.
        tree[name] = edited(tree.value(name).toObject(), path, value);
    }
    return tree;
}

// A one-dimensional tensor in the form the tree uses: the shape, and the floats' raw bytes in the
// machine's order as Base64. On a little-endian machine {1.0f} has the data "AACAPw==".
QJsonObject tensorJson(std::vector<float> const& values)
{
    QByteArray const bytes(reinterpret_cast<char const*>(values.data()), int(values.size() * sizeof(float)));
    return QJsonObject{{QStringLiteral("shape"), QJsonArray{int(values.size())}},
                       {QStringLiteral("data"), QString::fromLatin1(bytes.toBase64())}};
}

// Takes the tree as plain JSON, which lets edited trees be tried without writing a weights file.
// The decoder is destroyed on return, so Matter has to take what it needs from it while being
// constructed.
std::unique_ptr<Matter> matterOf(QJsonObject const& tree, QSize input)
{
    JSONDecoder decoder;
    EXPECT_TRUE(decoder.parseDocument(QJsonDocument(tree).toJson(QJsonDocument::Compact)));
    return std::make_unique<Matter>(decoder, input);
}

std::unique_ptr<Matter> matterOf(QString const& kind, QSize input, int seed = 1)
{
    JSONDecoder decoder;
    EXPECT_TRUE(decoder.parse(weightsOf(kind, seed).large));
    return std::make_unique<Matter>(decoder, input);
}

QImage noise(QSize size, unsigned seed)
{
    // A fixed seed repeats the picture on each run. The three draws per pixel are function
    // arguments, whose order the compiler chooses, so no test should rely on stored pixel values.
    std::mt19937 random(seed);
    QImage image(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            row[x] = qRgba(int(random() % 256), int(random() % 256), int(random() % 256), 255);
    }
    return image;
}

QImage grayNoise(QSize size, unsigned seed)
{
    std::mt19937 random(seed);
    QImage image(size, QImage::Format_Grayscale8);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.scanLine(y)[x] = uchar(random() % 256);
    return image;
}

// A previous alpha of nothing. One pixel is enough, because run() accepts a previous alpha of
// another size than the input.
QImage zeroAlpha()
{
    QImage alpha(1, 1, QImage::Format_Grayscale8);
    alpha.fill(0);
    return alpha;
}

// Reads one byte per pixel, so both images must be 8-bit. Only the common area is compared, to
// stay within both images when the sizes differ; the size check then fails the test.
int largestDifference(QImage const& a, QImage const& b)
{
    EXPECT_EQ(a.size(), b.size());
    int largest = 0;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y)
        for (int x = 0; x < std::min(a.width(), b.width()); ++x)
            largest = std::max(largest, std::abs(int(a.constScanLine(y)[x]) - int(b.constScanLine(y)[x])));
    return largest;
}

struct StageSize
{
    int width, height, channels;
};

TEST(MattingNetwork, TheStagesHaveTheSizesOfTheTable)
{
    struct Case
    {
        QSize input;
        std::vector<StageSize> stages;
    } const cases[] = {
        {large,
         {{256, 144, 4},
          {128, 72, 8},
          {128, 72, 24},
          {64, 36, 48},
          {32, 18, 96},
          {16, 9, 96},
          {32, 18, 96},
          {64, 36, 48},
          {128, 72, 24},
          {128, 72, 1}}},
        {small,
         {{112, 112, 4},
          {56, 56, 8},
          {56, 56, 24},
          {28, 28, 48},
          {14, 14, 96},
          {7, 7, 96},
          {14, 14, 96},
          {28, 28, 48},
          {56, 56, 24},
          {56, 56, 1}}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.input.width());
        auto matter = matterOf(QStringLiteral("random"), c.input);
        ASSERT_TRUE(matter->isValid());
        auto const stages = matter->stages();
        // Fatal on purpose: the loop below indexes the expected stages by the position of the
        // actual ones.
        ASSERT_EQ(stages.size(), c.stages.size());
        for (std::size_t i = 0; i < stages.size(); ++i) {
            SCOPED_TRACE(stages[i].name);
            EXPECT_EQ(stages[i].width, c.stages[i].width);
            EXPECT_EQ(stages[i].height, c.stages[i].height);
            EXPECT_EQ(stages[i].channels, c.stages[i].channels);
        }
        QImage mask;
        ASSERT_TRUE(matter->run(noise(c.input, 1), zeroAlpha(), mask));
        EXPECT_EQ(mask.size(), c.input / 2);
        EXPECT_EQ(mask.format(), QImage::Format_Grayscale8);
    }
}

TEST(MattingNetwork, DamagedTreesMakeNoNetwork)
{
    QJsonObject const tree = treeOf(QStringLiteral("random"));
    // Each case breaks one thing in a whole tree. The negative variance has the head's right
    // length of 8, so that its sign alone is wrong: with epsilon removed, -1 + 1e-5 is still below
    // zero and has no square root.
    struct Case
    {
        char const* what;
        QJsonObject tree;
    } const cases[] = {
        {"no encoder_3", edited(tree, {QStringLiteral("encoder_3")}, QJsonValue::Undefined)},
        {"no fusion", edited(tree, {QStringLiteral("edge_fusion"), QStringLiteral("fusion")}, QJsonValue::Undefined)},
        {"an empty weight",
         edited(tree, QStringLiteral("decoder_2/up/0/weight/shape").split('/'), QJsonArray{96, 0, 2, 2})},
        {"a weight of the wrong length",
         edited(tree, QStringLiteral("encoder_1/0/in_pwise/0/weight/data").split('/'), QStringLiteral("AAAAAA=="))},
        {"a short variance", edited(tree, QStringLiteral("encoder_2/1/dwise/1/variance").split('/'),
                                    tensorJson(std::vector<float>(95, 1.0f)))},
        {"a long variance in the head",
         edited(tree, QStringLiteral("head/1/variance").split('/'), tensorJson(std::vector<float>(9, 1.0f)))},
        {"a negative variance without epsilon",
         edited(edited(tree, QStringLiteral("head/1/variance").split('/'), tensorJson(std::vector<float>(8, -1.0f))),
                QStringLiteral("head/1/epsilon").split('/'), QJsonValue::Undefined)},
        {"no unit 1 in encoder_4", edited(tree, QStringLiteral("encoder_4/1").split('/'), QJsonValue::Undefined)},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        auto matter = matterOf(c.tree, large);
        EXPECT_FALSE(matter->isValid());
        QImage mask;
        // An invalid Matter must refuse to run and must list no stages, rather than work with the
        // part that could be read.
        EXPECT_FALSE(matter->run(noise(large, 1), zeroAlpha(), mask));
        EXPECT_TRUE(matter->stages().empty());
    }
    EXPECT_TRUE(matterOf(tree, large)->isValid()) << "the tree itself is whole";
    // 250 halves to 125, which is odd, so the second halving already fails.
    EXPECT_FALSE(matterOf(tree, QSize(250, 144))->isValid()) << "an input the stages cannot halve four times";
}

TEST(MattingNetwork, ABatchNormWithoutEpsilonTakes1e5)
{
    // Zero weights; the fusion projection's batch norm alone makes the logit: (0 - mean) f + shift with mean -1,
    // variance 1e-5 and the shift -1 / sqrt(2e-5), so that the logit is 0 (a mask of one half) exactly when
    // epsilon is 1e-5.
    QStringList const norm = QStringLiteral("edge_fusion/fusion/0/out_pwise/1").split('/');
    // The factor f is 1 / sqrt(variance + epsilon), and with mean -1 the logit is f + shift, the
    // shift being about -223.6. An epsilon of 1e-3 gives 31.5 - 223.6 = -192, a mask of 0; an
    // epsilon of 0 gives 316.2 - 223.6 = 92.6, a mask of 255.
    float const shift = -1.0f / std::sqrt(1e-5f + 1e-5f);
    QJsonObject tree = treeOf(QStringLiteral("zero-plus"));
    tree = edited(tree, norm + QStringList{QStringLiteral("mean")}, tensorJson({-1.0f}));
    tree = edited(tree, norm + QStringList{QStringLiteral("variance")}, tensorJson({1e-5f}));
    tree = edited(tree, norm + QStringList{QStringLiteral("bias")}, tensorJson({shift}));
    struct Case
    {
        char const* what;
        QJsonValue epsilon;
        int low, high;
    } const cases[] = {
        {"absent", QJsonValue::Undefined, 127, 128},
        {"1e-5", 1e-5, 127, 128},
        {"1e-3: f of 31", 1e-3, 0, 0},
        {"0: f of 316", 0.0, 255, 255},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        // An undefined epsilon makes edited() remove the member, which is the "absent" case; it
        // must give the same half mask as a stored 1e-5.
        auto matter = matterOf(edited(tree, norm + QStringList{QStringLiteral("epsilon")}, c.epsilon), small);
        ASSERT_TRUE(matter->isValid());
        QImage mask;
        ASSERT_TRUE(matter->run(noise(small, 2), zeroAlpha(), mask));
        // A sparse grid of 30 pixels will do: with zero weights the mask doesn't depend on the
        // position.
        for (int y = 0; y < mask.height(); y += 11)
            for (int x = 0; x < mask.width(); x += 13) {
                EXPECT_GE(mask.constScanLine(y)[x], c.low);
                EXPECT_LE(mask.constScanLine(y)[x], c.high);
            }
    }
}

TEST(MattingNetwork, MasksAgreeWithTheNumpyNetwork)
{
    // The previous alphas differ in size and proportions, from a single pixel to 300 x 7, so the
    // scaling of the previous alpha is compared as well. Only 56 x 56 already has the size of its
    // mask.
    struct Case
    {
        QSize input;
        int seed;
        QImage previous;
    } const cases[] = {
        {large, 1, zeroAlpha()},
        {large, 2, grayNoise(QSize(37, 23), 5)},
        {small, 3, grayNoise(QSize(56, 56), 6)},
        {small, 4, grayNoise(QSize(300, 7), 7)},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.seed);
        auto matter = matterOf(QStringLiteral("random"), c.input, c.seed);
        ASSERT_TRUE(matter->isValid());
        QImage const input = noise(c.input, unsigned(10 + c.seed));
        QImage mask;
        ASSERT_TRUE(matter->run(input, c.previous, mask));
        QString error;
        QImage const reference =
            test_support::referenceMask(weightsOf(QStringLiteral("random"), c.seed).tree, input, c.previous, &error);
        ASSERT_FALSE(reference.isNull()) << error.toStdString();
        // One level is allowed for rounding between the two computations.
        EXPECT_LE(largestDifference(mask, reference), 1);
        // Random weights that gave one value everywhere would agree with anything.
        int lowest = 255, highest = 0;
        for (int y = 0; y < mask.height(); ++y)
            for (int x = 0; x < mask.width(); ++x) {
                lowest = std::min(lowest, int(mask.constScanLine(y)[x]));
                highest = std::max(highest, int(mask.constScanLine(y)[x]));
            }
        EXPECT_GE(highest - lowest, 40);
    }
}

TEST(MattingNetwork, ZeroWeightsGiveTheFusionShiftsMask)
{
    struct Case
    {
        char const* kind;
        int value;
    } const cases[] = {{"zero-plus", 255}, {"zero-minus", 0}};
    for (auto const& c : cases) {
        for (QSize input : {large, small}) {
            SCOPED_TRACE(c.kind);
            auto matter = matterOf(QString::fromLatin1(c.kind), input);
            ASSERT_TRUE(matter->isValid());
            QImage mask;
            // With zero weights neither the noise picture nor the noisy previous alpha may leave a
            // trace in the mask, hence the exact comparison below.
            ASSERT_TRUE(matter->run(noise(input, 3), grayNoise(QSize(9, 9), 1), mask));
            QImage expected(input / 2, QImage::Format_Grayscale8);
            expected.fill(uint(c.value));
            EXPECT_EQ(largestDifference(mask, expected), 0);
        }
    }
}

// A picture whose red is constant over blocks of 4 x 4 pixels (the identity network samples every fourth input
// pixel), with green, blue and the previous alpha as noise, which the network must ignore.
QImage redBlocks(QSize size, unsigned seed, std::vector<int>* reds)
{
    std::mt19937 random(seed);
    // Another seed than the reds' keeps green and blue from repeating the same sequence of draws.
    QImage image = noise(size, seed + 1);
    // Width and height must be multiples of 4, or the last pixels would index past their row of
    // blocks. At 256 wide there are 64 columns, and the pixel x = 5, y = 9 takes red 9 / 4 * 64 +
    // 5 / 4 = 129.
    int const columns = size.width() / 4;
    reds->assign(std::size_t(columns * (size.height() / 4)), 0);
    for (auto& red : *reds)
        red = int(random() % 256);
    for (int y = 0; y < size.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            row[x] = qRgba((*reds)[std::size_t(y / 4 * columns + x / 4)], qGreen(row[x]), qBlue(row[x]), 255);
    }
    return image;
}

TEST(MattingNetwork, TheIdentityAndThresholdNetworksFollowTheRedChannel)
{
    for (QSize input : {large, small}) {
        SCOPED_TRACE(input.width());
        std::vector<int> reds;
        QImage const picture = redBlocks(input, 4, &reds);
        int const columns = input.width() / 4;

        auto identity = matterOf(QStringLiteral("identity"), input);
        auto threshold = matterOf(QStringLiteral("threshold"), input);
        ASSERT_TRUE(identity->isValid());
        ASSERT_TRUE(threshold->isValid());
        QImage followed, thresholded;
        ASSERT_TRUE(identity->run(picture, grayNoise(QSize(5, 5), 2), followed));
        ASSERT_TRUE(threshold->run(picture, grayNoise(QSize(5, 5), 3), thresholded));
        int largest = 0, wrong = 0;
        for (int y = 0; y < followed.height(); ++y)
            for (int x = 0; x < followed.width(); ++x) {
                // The mask has half the input's size, so a block of 4 input pixels covers 2 mask
                // pixels. For the large input, mask pixel x = 3, y = 5 belongs to red 5 / 2 * 64 +
                // 3 / 2 = 129.
                int const red = reds[std::size_t(y / 2 * columns + x / 2)];
                largest = std::max(largest, std::abs(int(followed.constScanLine(y)[x]) - red));
                // Reds of 127 and 128 lie on either side of one half (127.5), too close to it to
                // demand a certain side, so they are left out.
                if (red != 127 && red != 128 && thresholded.constScanLine(y)[x] != (red > 127 ? 255 : 0))
                    ++wrong;
            }
        EXPECT_LE(largest, 2) << "the identity mask is the red channel";
        EXPECT_EQ(wrong, 0) << "the threshold mask is set where red passes one half";
    }
}

TEST(MattingNetwork, ThePoolHandsOutFreeBlobsOldestFirst)
{
    ImagePool pool;
    cv::Mat* const first = pool.image(64, 36, 48);
    cv::Mat* const second = pool.image(64, 36, 48);
    EXPECT_NE(first, second);
    // image() takes width, height, channels, while the blob is laid out as batch, channels,
    // height, width.
    EXPECT_EQ(first->size[1], 48);
    EXPECT_EQ(first->size[2], 36);
    EXPECT_EQ(first->size[3], 64);
    // Only the first blob is free now, so the next request of its size must reuse it instead of
    // making a third.
    pool.returnImage(first);
    EXPECT_EQ(pool.image(64, 36, 48), first);
    EXPECT_NE(pool.image(36, 64, 48), first) << "another size is another key";
    // Both 64 x 36 blobs become free at once, and the requests below must get them in the order
    // they were made.
    pool.returnAllImages();
    EXPECT_EQ(pool.image(64, 36, 48), first);
    EXPECT_EQ(pool.image(64, 36, 48), second);
    // Three blobs in all: the first two and the one of 36 x 64. The reused ones don't count again.
    EXPECT_EQ(pool.madeCount(), 3u);
    pool.reset();
    EXPECT_EQ(pool.madeCount(), 0u);
}

} // namespace network_test
