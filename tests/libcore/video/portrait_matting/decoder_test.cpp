/*
 * Tests the JSON tree decoder at two levels. Plaintext documents handed to parseDocument check
 * which members become tensors, numbers or groups and what a lookup of anything else gives back.
 * Enciphered files handed to parse check which files are refused and that a refusal leaves the
 * earlier tree in place. The files are made by running openssl, or the project's own enciphering
 * tool, as separate processes under the shared key and vector, so the decoder is measured against
 * an independent AES implementation. The last test walks a whole generated weights file and
 * compares it member by member with what openssl deciphers.
 */
#include "libcore/video/portrait_matting/json_decoder.h"
#include "libcore/video/portrait_matting/weights_key.h"

#include "tests/support/matting_weights.h"
#include "tests/support/temp_folder.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

namespace decoder_test {

using core::video::portrait_matting::IDecoder;
using core::video::portrait_matting::JSONDecoder;
using core::video::portrait_matting::Weights;

// Both are hex digits, as openssl's -K and -iv expect: 64 for the 256-bit key and 32 for the
// 16-byte vector.
QString const key = QStringLiteral(VZ_MATTING_WEIGHTS_KEY);
QString const iv = QStringLiteral(VZ_MATTING_WEIGHTS_IV);

QByteArray floats(std::vector<float> const& values)
{
    // The constructor copies the bytes, so the result outlives the temporary vector a caller
    // passes. Elements keep the machine's own byte order; six floats give 24 bytes.
    return QByteArray(reinterpret_cast<char const*>(values.data()), int(values.size() * sizeof(float)));
}

QString base64(QByteArray const& bytes)
{
    return QString::fromLatin1(bytes.toBase64());
}

bool writeFile(QString const& path, QByteArray const& bytes)
{
    QFile file(path);
    // A short write counts as a failure, while writing nothing succeeds (0 == 0) and still creates
    // the empty file. The QFile closes on return, before another process opens the path.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Runs openssl on the files (AES-256-CBC under the given key and vector); true when it succeeded.
bool openssl(QStringList const& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QStringLiteral("openssl"), QStringList{QStringLiteral("enc")} + arguments);
    // Also false when the program could not be started, so a machine without openssl fails here
    // rather than hanging. After a timeout the second wait lets the killed process end before the
    // QProcess is destroyed.
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        return false;
    }
    // The exit code means something only after a normal exit, so a crash has to be ruled out
    // first.
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// With an explicit key openssl writes no salt header, only the ciphertext. CBC padding adds 1 to
// 16 bytes, so the target is longer than the plain file and its size is a multiple of 16.
bool encipher(QString const& plain, QString const& target, QString const& withKey = key)
{
    return openssl({QStringLiteral("-aes-256-cbc"), QStringLiteral("-K"), withKey, QStringLiteral("-iv"), iv,
                    QStringLiteral("-in"), plain, QStringLiteral("-out"), target});
}

// The decoder of a plaintext document, which must be a JSON object.
struct Parsed
{
    JSONDecoder decoder;
    // EXPECT rather than ASSERT, because gtest's fatal assertions return and cannot be used in a
    // constructor. A failed parse is recorded and the test goes on.
    explicit Parsed(char const* json) { EXPECT_TRUE(decoder.parseDocument(QByteArray(json))); }
};

// The shape is pasted in as raw JSON, so a case can give dimensions that no typed argument would
// allow, such as a string or a fraction.
QByteArray tensorJson(char const* shape, QByteArray const& bytes)
{
    return QByteArray("{\"t\": {\"shape\": ") + shape + ", \"data\": \"" + bytes.toBase64() + "\"}}";
}

TEST(MattingDecoderTree, TensorsAreReadOrKeptEmptyWhenMalformed)
{
    QByteArray const six = floats({1, 2, 3, 4, 5, 6});
    float const nan = std::numeric_limits<float>::quiet_NaN();
    // Several bad shapes are chosen so that careless arithmetic would accept them. -2 x -3 is 6,
    // the right element count. 4294967302 is 2^32 + 6, which narrows to 6 and again fits the 24
    // bytes. 65536 x 65537 is 4295032832, which wraps to 65536 elements, or 262144 bytes, exactly
    // the data given.
    struct Case
    {
        char const* what;
        QByteArray json;
        std::vector<unsigned int> shape; // empty: an empty tensor
    } const cases[] = {
        {"2 x 3", tensorJson("[2, 3]", six), {2, 3}},
        {"a fraction is dropped", tensorJson("[2.9, 3]", six), {2, 3}},
        {"a zero dimension", tensorJson("[3, 0, 2]", six), {}},
        {"a dimension that truncates to zero", tensorJson("[0.5, 6]", six), {}},
        {"an empty shape", tensorJson("[]", six), {}},
        {"a negative dimension", tensorJson("[-2, -3]", six), {}},
        {"a dimension past 32 bits", tensorJson("[4294967302, 1]", six), {}},
        {"a dimension that is not a number", tensorJson("[\"2\", 3]", six), {}},
        {"one byte too many", tensorJson("[2, 3]", six + 'x'), {}},
        {"one byte too few", tensorJson("[2, 3]", six.chopped(1)), {}},
        {"a NaN element", tensorJson("[2]", floats({1, nan})), {}},
        {"a product that wraps in 32 bits to the data's length",
         tensorJson("[65536, 65537]", QByteArray(262144, 0)),
         {}},
        {"data that is not base64", "{\"t\": {\"shape\": [1], \"data\": \"*?!=\"}}", {}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        JSONDecoder decoder;
        // A malformed tensor does not make the document fail: parsing succeeds in every case and
        // only the tensor comes out empty.
        ASSERT_TRUE(decoder.parseDocument(c.json));
        Weights const tensor = decoder.weights(QStringLiteral("t"));
        EXPECT_EQ(tensor.shape(), c.shape);
        if (!c.shape.empty()) {
            ASSERT_EQ(tensor.bytes().size(), six.size());
            EXPECT_EQ(tensor.bytes(), six);
        }
        EXPECT_TRUE(decoder.subGroup(QStringLiteral("t")).weights(QStringLiteral("shape")).isEmpty())
            << "a tensor is not also a group";
    }
}

TEST(MattingDecoderTree, MissingGroupsEndInEmptyTensorsAndDefaults)
{
    Parsed const tree(R"({"b": {"weight": {"shape": [1], "data": "AACAPw=="}, "epsilon": 0.001}})");
    // The document has "b" at its root, so a lookup through the missing "a" that fell back to the
    // root would find the weight and fail the next check.
    IDecoder const& missing = tree.decoder.subGroup(QStringLiteral("a"));
    EXPECT_TRUE(missing.subGroup(QStringLiteral("b")).weights(QStringLiteral("weight")).isEmpty());
    EXPECT_EQ(missing.scalar(QStringLiteral("epsilon"), 1e-5), 1e-5);
    EXPECT_EQ(&missing.subGroup(QStringLiteral("x")).subGroup(QStringLiteral("y")), &missing)
        << "the missing group is its own child";

    IDecoder const& present = tree.decoder.subGroup(QStringLiteral("b"));
    // Fatal, because the next line reads element 0, which an empty tensor does not have.
    ASSERT_EQ(present.weights(QStringLiteral("weight")).totalCount(), 1u);
    EXPECT_EQ(present.weights(QStringLiteral("weight")).constData()[0], 1.0f);
    EXPECT_EQ(present.scalar(QStringLiteral("epsilon"), 1e-5), 0.001);
    EXPECT_EQ(present.scalar(QStringLiteral("weight"), 7.0), 7.0) << "a tensor is not a number";
    EXPECT_TRUE(present.subGroup(QStringLiteral("c")).weights(QStringLiteral("weight")).isEmpty());
}

TEST(MattingDecoderTree, MembersOfOtherKindsAreGroupsOrSkipped)
{
    // A tensor needs both an array "shape" and a string "data". "odd" has a string for its shape,
    // so it is read as a group and its number stays reachable.
    Parsed const tree(R"({
        "odd": {"shape": "2", "data": "AACAPw==", "n": 3},
        "skipped": [1, 2], "text": "x", "yes": true, "none": null,
        "group": {"array": [{"shape": [1], "data": "AACAPw=="}], "text": "y", "flag": false, "nothing": null,
                  "deeper": {"list": [], "weight": {"shape": [1], "data": "AAAAQA=="}}}
    })");
    IDecoder const& odd = tree.decoder.subGroup(QStringLiteral("odd"));
    EXPECT_EQ(odd.scalar(QStringLiteral("n"), 0), 3.0) << "a \"shape\" that is a string makes a group";
    EXPECT_TRUE(odd.weights(QStringLiteral("shape")).isEmpty());
    EXPECT_TRUE(odd.weights(QStringLiteral("data")).isEmpty());
    EXPECT_TRUE(tree.decoder.weights(QStringLiteral("odd")).isEmpty());

    for (char const* name : {"skipped", "text", "yes", "none"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(tree.decoder.weights(QString::fromLatin1(name)).isEmpty());
        // The default is -1 because converting these members would not give it: true would read as
        // 1 and null as 0.
        EXPECT_EQ(tree.decoder.scalar(QString::fromLatin1(name), -1), -1.0);
        EXPECT_EQ(tree.decoder.subGroup(QString::fromLatin1(name)).scalar(QStringLiteral("n"), -1), -1.0);
    }
    // The same kinds one level down, with a well-formed tensor inside an array: arrays are not
    // searched, so it must not turn up under the array's name.
    IDecoder const& group = tree.decoder.subGroup(QStringLiteral("group"));
    for (char const* name : {"array", "text", "flag", "nothing"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(group.weights(QString::fromLatin1(name)).isEmpty());
        EXPECT_EQ(group.scalar(QString::fromLatin1(name), -1), -1.0);
    }
    Weights const deep = group.subGroup(QStringLiteral("deeper")).weights(QStringLiteral("weight"));
    ASSERT_EQ(deep.totalCount(), 1u);
    EXPECT_EQ(deep.constData()[0], 2.0f);
}

class MattingDecoderFiles : public ::testing::Test
{
protected:
    // gtest builds a new fixture for each test, so tests can reuse file names such as "tree"
    // without meeting each other's files.
    test_support::TempFolder folder;
    QString path(char const* name) const { return QString::fromStdString((folder.path() / name).string()); }

    // A decoder holding the small tree {"kept": 5}.
    void readKeptTree(JSONDecoder& decoder)
    {
        // A failing ASSERT returns from this helper only; the calling test carries on with the
        // failure recorded.
        ASSERT_TRUE(writeFile(path("kept.json"), R"({"kept": 5})"));
        ASSERT_TRUE(encipher(path("kept.json"), path("kept")));
        ASSERT_TRUE(decoder.parse(path("kept")));
        ASSERT_EQ(decoder.scalar(QStringLiteral("kept"), 0), 5.0);
    }
};

TEST_F(MattingDecoderFiles, FilesThatDoNotHoldATreeLeaveTheTreeAsItWas)
{
    // 64 valid hex digits, so openssl accepts the key and the file differs from a good one only in
    // what it was enciphered with.
    QString const otherKey(64, QLatin1Char('7'));
    ASSERT_TRUE(writeFile(path("tree.json"), R"({"new": 1})"));
    ASSERT_TRUE(writeFile(path("array.json"), "[1, 2]"));
    ASSERT_TRUE(writeFile(path("broken.json"), R"({"new": )"));
    ASSERT_TRUE(writeFile(path("empty"), ""));
    // The same text as tree.json but left in the clear: a decoder that fell back to reading
    // plaintext would show "new".
    ASSERT_TRUE(writeFile(path("plain"), R"({"new": 1})"));
    ASSERT_TRUE(encipher(path("tree.json"), path("other key"), otherKey));
    ASSERT_TRUE(encipher(path("array.json"), path("array")));
    ASSERT_TRUE(encipher(path("broken.json"), path("broken")));
    // Copied before it is shortened, because "array" is also a case of its own. One byte less
    // leaves a length that is not a multiple of the 16-byte block.
    QFile::copy(path("array"), path("cut"));
    QFile::resize(path("cut"), QFileInfo(path("array")).size() - 1);

    struct Case
    {
        char const* what;
        QString file;
    } const cases[] = {
        {"a missing file", path("missing")},
        {"an empty path", QString()},
        {"a folder", path("")},
        {"an empty file", path("empty")},
        {"a file that is not enciphered", path("plain")},
        {"another key", path("other key")},
        {"a cut file", path("cut")},
        {"a JSON array", path("array")},
        {"a broken JSON document", path("broken")},
        {"a missing resource", QStringLiteral(":/mac/matting_weights_none")},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        // A new decoder for each case, so a tree damaged by one file cannot affect the next.
        JSONDecoder decoder;
        readKeptTree(decoder);
        EXPECT_FALSE(decoder.parse(c.file));
        EXPECT_EQ(decoder.scalar(QStringLiteral("kept"), 0), 5.0);
        EXPECT_EQ(decoder.scalar(QStringLiteral("new"), 0), 0.0);
    }
}

TEST_F(MattingDecoderFiles, AParsedFileReplacesTheWholeTree)
{
    JSONDecoder decoder;
    readKeptTree(decoder);
    ASSERT_TRUE(writeFile(path("tree.json"), R"({"new": 1})"));
    ASSERT_TRUE(encipher(path("tree.json"), path("tree")));
    ASSERT_TRUE(decoder.parse(path("tree")));
    EXPECT_EQ(decoder.scalar(QStringLiteral("new"), 0), 1.0);
    // Back to the default: the trees are not merged.
    EXPECT_EQ(decoder.scalar(QStringLiteral("kept"), 0), 0.0);
}

TEST_F(MattingDecoderFiles, FilesOver64MiBAreRefusedUnread)
{
    // Two enciphered trees, the one just under the bound and the other just over it: both decipher and parse, so
    // only the size keeps the second out.
    qint64 const bound = JSONDecoder::MaxFileSize;
    // Padding decides the side. For a bound of 64 MiB, a multiple of 16, a plain size of bound -
    // 32 gains a full block and ends at bound - 16, while a plain size of bound ends at bound +
    // 16.
    for (qint64 plainSize : {bound - 32, bound}) {
        SCOPED_TRACE(plainSize);
        // Spaces after the closing brace are JSON whitespace, so the document stays valid at
        // whatever length it is filled to.
        QByteArray document(int(plainSize), ' ');
        QByteArray const tree = R"({"big": 2})";
        std::memcpy(document.data(), tree.constData(), std::size_t(tree.size()));
        ASSERT_TRUE(writeFile(path("big.json"), document));
        ASSERT_TRUE(encipher(path("big.json"), path("big")));
        // The expectations follow the measured size, not the computed one. A file of exactly the
        // bound would count as accepted.
        qint64 const size = QFileInfo(path("big")).size();
        JSONDecoder decoder;
        EXPECT_EQ(decoder.parse(path("big")), size <= bound) << size << " bytes";
        EXPECT_EQ(decoder.scalar(QStringLiteral("big"), 0), size <= bound ? 2.0 : 0.0);
    }
}

// Runs tools/encipher-matting-weights; its exit code, or -1 when it did not run to its end.
int encipherTool(QStringList const& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    // VZ_SOURCE_DIR has to name the root of the source tree. When it is unset the path begins at
    // /tools, and a program that cannot be started gives -1.
    process.start(qEnvironmentVariable("VZ_SOURCE_DIR") + QStringLiteral("/tools/encipher-matting-weights"), arguments);
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

TEST_F(MattingDecoderFiles, TheToolEnciphersATreeTheDecoderReads)
{
    ASSERT_TRUE(writeFile(path("tree.json"), R"({"head": {"epsilon": 0.5}})"));
    ASSERT_TRUE(writeFile(path("array.json"), "[1]"));
    // This run must succeed first: it shows that the tool starts, so the failures below can be
    // read as refusals.
    ASSERT_EQ(encipherTool({path("tree.json"), path("tree"), QStringLiteral("--key"), key, QStringLiteral("--iv"), iv}),
              0);
    JSONDecoder decoder;
    ASSERT_TRUE(decoder.parse(path("tree")));
    EXPECT_EQ(decoder.subGroup(QStringLiteral("head")).scalar(QStringLiteral("epsilon"), 0), 0.5);

    // The target must be the second argument of each case, since the loop looks for a file there.
    // The short key is 62 digits, a whole number of bytes but one too few; the vector has the
    // right length but 'g' is no hex digit.
    struct Case
    {
        char const* what;
        QStringList arguments;
    } const cases[] = {
        {"a root that is no object", {path("array.json"), path("array"), QStringLiteral("--key"), key}},
        {"a short key", {path("tree.json"), path("short"), QStringLiteral("--key"), key.left(62)}},
        {"a vector that is not hex",
         {path("tree.json"), path("odd"), QStringLiteral("--iv"), QString(32, QLatin1Char('g'))}},
        {"a missing tree", {path("missing.json"), path("missing")}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NE(encipherTool(c.arguments), 0);
        // A refused run must not leave a target file behind.
        EXPECT_FALSE(QFile::exists(c.arguments.at(1)));
    }
}

// Every tensor and number of the plaintext object, compared with what the decoder holds in the same place.
void expectSameTree(QJsonObject const& object, IDecoder const& group, QString const& where, int* tensors)
{
    for (auto member = object.begin(); member != object.end(); ++member) {
        QString const name = member.key();
        QString const at = where + QLatin1Char('/') + name;
        if (member->isDouble()) {
            // The unusual default makes a number the decoder lacks show up as a mismatch.
            EXPECT_EQ(group.scalar(name, -12345), member->toDouble()) << at.toStdString();
            continue;
        }
        // toObject gives an empty object for strings, arrays and the like, so the recursion below
        // ends at once for them.
        QJsonObject const child = member->toObject();
        if (child.value(QStringLiteral("shape")).isArray() && child.value(QStringLiteral("data")).isString()) {
            Weights const tensor = group.weights(name);
            QByteArray const bytes = QByteArray::fromBase64(child.value(QStringLiteral("data")).toString().toLatin1());
            std::vector<unsigned int> shape;
            for (QJsonValue const dimension : child.value(QStringLiteral("shape")).toArray())
                shape.push_back(unsigned(dimension.toInt()));
            EXPECT_EQ(tensor.shape(), shape) << at.toStdString();
            EXPECT_EQ(tensor.bytes(), bytes) << at.toStdString();
            // One counter is shared by the whole recursion, so the caller can tell how much was
            // really compared.
            ++*tensors;
        } else {
            expectSameTree(child, group.subGroup(name), at, tensors);
        }
    }
}

TEST_F(MattingDecoderFiles, AWeightsFileReadsAsOpensslDecipheresIt)
{
    auto const made = test_support::makeMattingWeights(QStringLiteral("random"), path("weights"), key, iv, 7);
    ASSERT_TRUE(made.error.isEmpty()) << made.error.toStdString();
    // openssl deciphers the file on its own, so an error in the decoder's deciphering cannot hide
    // in the reference.
    ASSERT_TRUE(
        openssl({QStringLiteral("-d"), QStringLiteral("-aes-256-cbc"), QStringLiteral("-K"), key, QStringLiteral("-iv"),
                 iv, QStringLiteral("-in"), made.large, QStringLiteral("-out"), path("deciphered.json")}));
    QFile plain(path("deciphered.json"));
    ASSERT_TRUE(plain.open(QIODevice::ReadOnly));
    QJsonDocument const document = QJsonDocument::fromJson(plain.readAll());
    ASSERT_TRUE(document.isObject());

    JSONDecoder decoder;
    ASSERT_TRUE(decoder.parse(made.large));
    int tensors = 0;
    expectSameTree(document.object(), decoder, QString(), &tensors);
    // Per convolution a weight and four batch-norm tensors: 1 + 4 x 2 x 3 + 3 x (1 + 2 x 3) + 3 layers.
    EXPECT_EQ(tensors, 5 * (1 + 24 + 21 + 3));
}

} // namespace decoder_test
