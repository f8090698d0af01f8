/*
 * Group packages are written through GroupEffectFile, or assembled by hand with makeZip where the
 * writer would not produce the wanted content, and then read back as a list of members. A member
 * is a hash with a configuration, and the package keeps the two in separate JSON lists, so much of
 * what is checked is how the reader pairs them again. Python, md5sum and base64 look at some of
 * the results independently of the library. Damage to the hash list is an error, while damage to
 * the configuration list only costs the members their configurations.
 */
#include "libcore/video/effects/group_effect_file.h"

#include "libcore/video/effects/vzv2/info.h"
#include "tests/libcore/video/effects/package_fixtures.h"
#include "tests/support/temp_folder.h"

#include <QImage>
#include <QString>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

using core::video::effects::calculateHash;
using core::video::effects::EffectHash;
using core::video::effects::GroupEffectFile;
using namespace effects_test;

namespace {

// GoogleTest builds a new fixture object for each test, so the tests do not share this object's
// folder member.
class GroupEffectFileTest : public ::testing::Test
{
protected:
    QString path(char const* name) const { return QString::fromStdString((folder.path() / name).string()); }

    // The hash is taken from the seed text itself, so no effect file needs to exist for the
    // member. Where a QString path is passed to calculateHash instead, the content of that file is
    // hashed.
    static GroupEffectFile::InitItem item(char const* seed, QByteArray const& config)
    {
        return {calculateHash(QByteArray(seed)), config};
    }

    static GroupEffectFile::CreationInfo creation()
    {
        // The date is 7 April 2021. Month and day differ so that the text read back, 4.7.2021,
        // shows that the month comes first.
        return {QStringLiteral("Evening show"), QStringLiteral("Vezmora"), QDate(2021, 4, 7)};
    }

    // Returns the writer's own verdict, so a test can expect a refusal as well as a success. The
    // thumbnail is fixed here; a test that needs another one calls the writer directly.
    bool write(QVector<GroupEffectFile::InitItem> const& items, QString const& file) const
    {
        return GroupEffectFile::createEffectFileForImport(items, creation(), file, filledImage(64, 48, Qt::red));
    }

    test_support::TempFolder folder;
};

MATCHER_P2(IsMember, hash, config, "")
{
    return arg.hash == hash && arg.config == config;
}

TEST_F(GroupEffectFileTest, WrittenGroupReadsBackWithItsMembersAndConfigurations)
{
    // The second configuration holds a zero byte, so its length of 5 is given; without it
    // QByteArray would stop at the first byte. The space after \xff also ends the escape, which
    // would otherwise swallow the c2. The third configuration is empty and must still come back as
    // a member.
    auto const e1 = item("one", "c1"), e2 = item("two", QByteArray("\x00\xff c2", 5)), e3 = item("three", "");
    auto const file = path("group.vzv");
    ASSERT_TRUE(write({e1, e2, e3}, file));

    auto const members = GroupEffectFile::extractFromEffectData(file);
    EXPECT_THAT(members, ::testing::ElementsAre(IsMember(e1.hash, e1.config), IsMember(e2.hash, e2.config),
                                                IsMember(e3.hash, e3.config)));

    // The package is a group by its own description, readable by the package reader.
    auto const info = core::video::effects::vzv2::generateInfoByEffectPath(file, false);
    EXPECT_EQ(info.typeName, QStringLiteral("group"));
    EXPECT_EQ(info.category, QStringLiteral("Groups"));
    EXPECT_EQ(info.subcategory, QStringLiteral("Groups"));
    EXPECT_EQ(info.name, QStringLiteral("Evening show"));
    EXPECT_EQ(info.author, QStringLiteral("Vezmora"));
    EXPECT_EQ(info.time, QStringLiteral("4.7.2021"));
    // The 64 by 48 picture comes back enlarged, with its 4:3 shape kept.
    EXPECT_EQ(info.thumbnail.size(), QSize(320, 240));

    // The comparison is of one string, so it fixes the order of the archive's entries as well as
    // their names.
    EXPECT_EQ(zipNames(file.toStdString()), "effect.json\nimages/thumbnail/large.jpg\nimages/thumbnail/medium.jpg\n"
                                            "images/thumbnail/small.jpg\nconfiguration_list.json\nhash_list.json\n");
}

TEST_F(GroupEffectFileTest, ZeroHashMemberIsLeftOutOfBothListsAsOutsideToolsSee)
{
    // The member files exist so that md5sum can vouch for the digests the lists carry.
    test_support::writeFile(folder.path() / "e1.vzv", "first effect bytes");
    test_support::writeFile(folder.path() / "e3.vzv", "third effect bytes");
    GroupEffectFile::InitItem const e1{calculateHash(path("e1.vzv")), "c1"};
    GroupEffectFile::InitItem const e3{calculateHash(path("e3.vzv")), "c3"};
    auto const file = path("group.vzv");
    // The middle member has a default-constructed hash. Writing still succeeds, and only that
    // member is dropped.
    ASSERT_TRUE(write({e1, {EffectHash(), "c2"}, e3}, file));

    auto const lists = python("import sys, json, zipfile\n"
                              "z = zipfile.ZipFile(sys.argv[1])\n"
                              "h = json.loads(z.read('hash_list.json'))\n"
                              "c = json.loads(z.read('configuration_list.json'))\n"
                              "print([e['index'] for e in h], [len(e['encoded_hash']) for e in h])\n"
                              "print([(e['index'], e['config']) for e in c])\n"
                              "print('\\n'.join(e['encoded_hash'] for e in h))\n",
                              {file.toStdString()});
    auto const lines = QString::fromStdString(lists).split('\n');
    ASSERT_GE(lines.size(), 4);
    // The hash list keeps the members' original positions, leaving a gap at 1, while the
    // configuration list is numbered anew without one. The reader therefore can't match equal
    // index values: it has to pair the n-th remaining hash with configuration n. The length of 24
    // follows from Base64, which turns 16 bytes into six groups of four characters.
    EXPECT_EQ(lines[0], "[0, 2] [24, 24]");
    EXPECT_EQ(lines[1], "[(0, 'YzE='), (1, 'YzM=')]");

    // base64 -d of each encoded hash gives the digest md5sum computes of the member file.
    std::pair<QString, char const*> const expected[] = {{lines[2], "e1.vzv"}, {lines[3], "e3.vzv"}};
    for (auto const& [encoded, member] : expected) {
        // The word sh after the script becomes $0, which makes the encoded hash $1. Passing it as
        // an argument keeps it out of the script's text.
        auto const decoded = test_support::runCommand(
            {"sh", "-c", "printf '%s' \"$1\" | base64 -d | od -An -tx1 | tr -d ' \\n'", "sh", encoded.toStdString()});
        // md5sum prints 32 hexadecimal digits before the file name, and only those are compared.
        auto const md5 = test_support::runCommand({"md5sum", (folder.path() / member).string()});
        EXPECT_EQ(decoded.output, md5.output.substr(0, 32)) << member;
    }

    EXPECT_THAT(GroupEffectFile::extractFromEffectData(file),
                ::testing::ElementsAre(IsMember(e1.hash, QByteArray("c1")), IsMember(e3.hash, QByteArray("c3"))));
}

// Group files made by hand: the reader must follow the indexes, not the order in the file.
TEST_F(GroupEffectFileTest, MembersFollowTheIndexesOfTheHashList)
{
    auto const a = calculateHash(QByteArray("a")), b = calculateHash(QByteArray("b")),
               c = calculateHash(QByteArray("c"));
    // The list carries the raw serialized digest in Base64, not its hexadecimal text.
    auto const encoded = [](EffectHash const& hash) { return str(hash.serialize().toBase64()); };
    auto const file = folder.path() / "handmade.vzv";
    makeZip(file,
            {{"effect.json", effectJson({}, "\"group\"")},
             {"hash_list.json", QByteArray::fromStdString("[{\"index\": 5, \"encoded_hash\": \"" + encoded(a) + "\"}," +
                                                          // an index given twice: the later entry wins
                                                          "{\"index\": 2, \"encoded_hash\": \"" + encoded(c) + "\"}," +
                                                          "{\"index\": 2, \"encoded_hash\": \"" + encoded(b) + "\"}," +
                                                          // not 16 bytes once decoded: no member
                                                          "{\"index\": 7, \"encoded_hash\": \"YWJj\"}," +
                                                          "{\"encoded_hash\": \"" + encoded(c) + "\"}, 42]")},
             {"configuration_list.json", "[{\"index\": 1, \"config\": \"QQ==\"}, {\"index\": 0, "
                                         "\"config\": \"Qg==\"}]"}});

    // Sorted by index, the hashes are b at 2 and a at 5; index 7 and the two malformed entries are
    // gone. The configurations are then taken by rank, not by those numbers: b comes first and
    // gets configuration 0, "B", and a gets configuration 1, "A".
    EXPECT_THAT(GroupEffectFile::extractFromEffectData(QString::fromStdString(file.string())),
                ::testing::ElementsAre(IsMember(b, QByteArray("B")), IsMember(a, QByteArray("A"))));
}

TEST_F(GroupEffectFileTest, MissingConfigurationsGiveEmptyOnes)
{
    auto const a = calculateHash(QByteArray("a")), b = calculateHash(QByteArray("b"));
    auto const hashList = QByteArray::fromStdString("[{\"index\": 0, \"encoded_hash\": \"" +
                                                    str(a.serialize().toBase64()) + "\"}, {\"index\": 1, " +
                                                    "\"encoded_hash\": \"" + str(b.serialize().toBase64()) + "\"}]");
    struct Case
    {
        char const* name;
        QByteArray configurationList;
        QByteArray firstConfig;
    };
    // An unusable list counts as having no configurations, and a short one leaves the remaining
    // members with empty ones. The second case shows that a lone object is not accepted as a list
    // of one, although its fields are right.
    Case const cases[] = {
        {"not JSON", "{{{", ""},
        {"an object, not a list", "{\"index\": 0, \"config\": \"QQ==\"}", ""},
        {"shorter than the members", "[{\"index\": 0, \"config\": \"QQ==\"}]", "A"},
    };
    for (auto const& testCase : cases) {
        auto const file = folder.path() / "configs.vzv";
        // The cases share one file name, so the previous archive is removed before the next is
        // made.
        std::filesystem::remove(file);
        makeZip(file, {{"effect.json", effectJson({}, "\"group\"")},
                       {"hash_list.json", hashList},
                       {"configuration_list.json", testCase.configurationList}});
        EXPECT_THAT(GroupEffectFile::extractFromEffectData(QString::fromStdString(file.string())),
                    ::testing::ElementsAre(IsMember(a, testCase.firstConfig), IsMember(b, QByteArray())))
            << testCase.name;
    }
}

TEST_F(GroupEffectFileTest, UnreadableGroupFilesFailWithTheirReason)
{
    auto const hashList = QByteArray("[]");
    struct Case
    {
        char const* name;
        std::vector<Member> members;
        char const* message;
    };
    // None of these archives has an effect.json, yet each message is about one of the two lists,
    // so reading members does not depend on the description. A configuration list that is absent
    // is an error, unlike one that is present but unreadable.
    Case const cases[] = {
        {"hash list not JSON",
         {{"hash_list.json", "[{"}, {"configuration_list.json", "[]"}},
         "Can not parse list of hashes of group effect."},
        {"hash list not a list",
         {{"hash_list.json", "{}"}, {"configuration_list.json", "[]"}},
         "Can not parse list of hashes of group effect."},
        {"no hash list", {{"configuration_list.json", "[]"}}, "Zip does not contain the file hash_list.json"},
        {"no configuration list", {{"hash_list.json", "[]"}}, "Zip does not contain the file configuration_list.json"},
    };
    for (auto const& testCase : cases) {
        auto const file = folder.path() / "broken.vzv";
        std::filesystem::remove(file);
        makeZip(file, testCase.members);
        try {
            GroupEffectFile::extractFromEffectData(QString::fromStdString(file.string()));
            ADD_FAILURE() << testCase.name << ": no error";
        } catch (std::runtime_error const& error) {
            EXPECT_STREQ(error.what(), testCase.message) << testCase.name;
        }
    }
    // Only the exception type is required here; the wording for a file that does not exist is left
    // open.
    EXPECT_THROW(GroupEffectFile::extractFromEffectData(path("missing.vzv")), std::runtime_error);
}

TEST_F(GroupEffectFileTest, ConfigurationListsByIndex)
{
    struct Case
    {
        char const* name;
        QByteArray list;
        QVector<QByteArray> expected;
    };
    // The result is as long as the element count or the highest accepted index plus one, whichever
    // is larger. One element with index 3 gives four entries; two elements that both claim index 0
    // give two, the later value winning and the second entry staying empty. Elements of the wrong
    // form still count towards the length, so three of them give three empty entries. An index
    // written as a string is not taken as a number.
    Case const cases[] = {
        {"only index 3", "[{\"index\": 3, \"config\": \"QQ==\"}]", {"", "", "", "A"}},
        {"in order", "[{\"index\": 0, \"config\": \"QQ==\"}, {\"index\": 1, \"config\": \"Qg==\"}]", {"A", "B"}},
        {"same index twice", "[{\"index\": 0, \"config\": \"QQ==\"}, {\"index\": 0, \"config\": \"Qg==\"}]", {"B", ""}},
        {"negative index left out",
         "[{\"index\": -1, \"config\": \"QQ==\"}, {\"index\": 1, \"config\": \"Qg==\"}]",
         {"", "B"}},
        {"elements of the wrong form",
         "[7, {\"config\": \"QQ==\"}, {\"index\": \"0\", \"config\": \"QQ==\"}]",
         {"", "", ""}},
        // A damaged list must not make the reader allocate billions of entries.
        {"huge index", "[{\"index\": 2000000000, \"config\": \"QQ==\"}]", {""}},
        {"not JSON", "nonsense", {}},
        {"empty", "", {}},
    };
    // Whole vectors are compared, so the length matters too. QByteArray treats a null and an empty
    // array as equal, so these cases do not tell them apart.
    for (auto const& testCase : cases)
        EXPECT_EQ(GroupEffectFile::deserializeConfigurations(testCase.list), testCase.expected) << testCase.name;
}

TEST_F(GroupEffectFileTest, ConfigSerializerWritesTheListThatReadsBack)
{
    auto const serializer = GroupEffectFile::getConfigSerializer();
    serializer->addConfiguration(0, "first");
    serializer->addConfiguration(1, QByteArray());
    serializer->addConfiguration(2, QByteArray("\x01\x02", 2));
    auto const bytes = serializer->serialized();

    EXPECT_EQ(GroupEffectFile::deserializeConfigurations(bytes),
              (QVector<QByteArray>{"first", "", QByteArray("\x01\x02", 2)}));
    test_support::writeFile(folder.path() / "list.json", bytes.toStdString());
    // Python prints dictionary keys in the order of the file, so this also fixes config before
    // index. The empty configuration must have an entry of its own.
    EXPECT_EQ(python("import json, sys\nprint(json.load(open(sys.argv[1])))\n", {folder.str() + "/list.json"}),
              "[{'config': 'Zmlyc3Q=', 'index': 0}, {'config': '', 'index': 1}, {'config': 'AQI=', 'index': 2}]\n");

    // Each serializer starts with an empty list.
    EXPECT_EQ(GroupEffectFile::deserializeConfigurations(GroupEffectFile::getConfigSerializer()->serialized()),
              QVector<QByteArray>());
}

// The nested group's configuration is itself a serialized list with one entry for each inner
// member. The outer reader must hand it back byte for byte and not unpack it, so the result has
// two members rather than three.
TEST_F(GroupEffectFileTest, ImportKeepsANestedGroupAsOneMember)
{
    auto const e4 = item("four", "c4"), e5 = item("five", "c5");
    auto const inner = path("inner.vzv");
    ASSERT_TRUE(write({e4, e5}, inner));
    auto const nested = GroupEffectFile::getConfigSerializer();
    nested->addConfiguration(0, "c4");
    nested->addConfiguration(1, "c5");
    // This hashes the inner file's content, so the file must already have been written.
    GroupEffectFile::InitItem const group{calculateHash(inner), nested->serialized()};
    auto const e1 = item("one", "c1");

    auto const outer = path("outer.vzv");
    ASSERT_TRUE(write({e1, group}, outer));
    EXPECT_THAT(GroupEffectFile::extractFromEffectData(outer),
                ::testing::ElementsAre(IsMember(e1.hash, e1.config), IsMember(group.hash, group.config)));
}

TEST_F(GroupEffectFileTest, NothingIsWrittenWithoutMembersThumbnailOrWritableFile)
{
    auto const file = path("nothing.vzv");
    EXPECT_FALSE(write({}, file));
    EXPECT_FALSE(GroupEffectFile::createEffectFileForImport({item("one", "c1")}, creation(), file, QImage()));
    // Both refused calls used this path, so one check after them covers both: a refusal must not
    // leave a file behind.
    EXPECT_FALSE(std::filesystem::exists(file.toStdString()));

    // A folder that does not exist: the archive cannot be created, which is a failure, not an exception.
    EXPECT_FALSE(write({item("one", "c1")}, path("no/such/folder/group.vzv")));
}

} // namespace
