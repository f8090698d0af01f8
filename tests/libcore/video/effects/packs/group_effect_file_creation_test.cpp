// Group files written through the catalogue: nested groups flattened to their leaf effects, and the thumbnail of
// the last member. The members are real packages in the catalogue of the test's temporary home.

#include "libcore/video/effects/group_effect_file.h"

#include "libcore/video/effects/vzv2/info.h"
#include "tests/libcore/video/effects/explorer/explorer_fixture.h"
#include "tests/support/test_main.h"

#include <QFileInfo>
#include <QImage>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

VZ_USE_TEST_MAIN(core_application);

using core::video::effects::GroupEffectFile;
using namespace explorer_test;

namespace {

using Items = QVector<GroupEffectFile::InitItem>;

MATCHER_P2(IsGroupMember, hash, config, "")
{
    return arg.hash == hash && arg.config == config;
}

class GroupFilesThroughTheCatalogue : public CatalogueTest
{
protected:
    void SetUp() override
    {
        CatalogueTest::SetUp();
        startSettled();
    }

    // Adds the file to the catalogue and waits for it; its hash.
    EffectHash catalogue(QString const& path)
    {
        EffectHash const hash = core::video::effects::calculateHash(path);
        Explorer::instance()->addEffect(path);
        EXPECT_TRUE(Explorer::instance()->waitForJobs(30000));
        EXPECT_FALSE(Explorer::instance()->effectPath(hash).isEmpty()) << path.toStdString();
        return hash;
    }

    // A plain effect package of that name, in the catalogue.
    EffectHash effect(std::string const& name)
    {
        Package package;
        package.name = name;
        package.subcategory = "Hats";
        QString const path = qs(scratch() / (name + ".vzv"));
        writeFile(path, packageBytes(scratch(), package));
        return catalogue(path);
    }

    // A group of exactly these members, written as the import writes it, in the catalogue.
    EffectHash group(std::string const& name, Items const& members)
    {
        QString const path = qs(scratch() / (name + ".vzv"));
        EXPECT_TRUE(GroupEffectFile::createEffectFileForImport(members, creation(), path,
                                                               effects_test::filledImage(40, 30, Qt::green)));
        return catalogue(path);
    }

    static GroupEffectFile::CreationInfo creation()
    {
        return {QStringLiteral("Evening show"), QStringLiteral("Vezmora"), QDate(2021, 4, 7)};
    }

    static QByteArray configurations(std::vector<QByteArray> const& list)
    {
        auto const serializer = GroupEffectFile::getConfigSerializer();
        for (std::size_t i = 0; i < list.size(); ++i)
            serializer->addConfiguration(static_cast<int>(i), list[i]);
        return serializer->serialized();
    }

    QString output(char const* name) const { return qs(scratch() / name); }
};

TEST_F(GroupFilesThroughTheCatalogue, NestedGroupsAreWrittenAsTheirLeafEffectsWithTheEnclosingSettings)
{
    EffectHash const e1 = effect("One"), e4 = effect("Four"), e5 = effect("Five"), e6 = effect("Six");
    EffectHash const g = group("G", {{e4, "file c4"}, {e5, "file c5"}});
    // A group inside a group inside the written one.
    EffectHash const outer = group("Outer", {{g, configurations({"outer c4"})}, {e6, "file c6"}});

    struct Case
    {
        char const* what;
        Items items;
        std::vector<std::pair<EffectHash, QByteArray>> expected;
    };
    Case const cases[] = {
        {"every member of the group given a configuration",
         {{e1, "c1"}, {g, configurations({"c4", "c5"})}},
         {{e1, "c1"}, {e4, "c4"}, {e5, "c5"}}},
        {"fewer configurations than members: the others keep the group file's",
         {{g, configurations({"c4"})}, {e1, "c1"}},
         {{e4, "c4"}, {e5, "file c5"}, {e1, "c1"}}},
        {"a configuration that is no list: every member keeps the group file's",
         {{g, "not a list"}, {e1, "c1"}},
         {{e4, "file c4"}, {e5, "file c5"}, {e1, "c1"}}},
        {"groups two levels deep",
         {{outer, configurations({configurations({"deep c4", "deep c5"}), "c6"})}},
         {{e4, "deep c4"}, {e5, "deep c5"}, {e6, "c6"}}},
        {"the inner group's own list where the outer one gives none",
         {{outer, configurations({})}},
         {{e4, "outer c4"}, {e5, "file c5"}, {e6, "file c6"}}},
    };
    int written = 0;
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        QString const path = output(("flat" + std::to_string(++written) + ".vzv").c_str());
        ASSERT_TRUE(GroupEffectFile::createEffectFile(c.items, creation(), path));
        std::vector<::testing::Matcher<GroupEffectFile::InitItem const&>> matchers;
        for (auto const& [hash, config] : c.expected)
            matchers.push_back(IsGroupMember(hash, config));
        EXPECT_THAT(GroupEffectFile::extractFromEffectData(path), ::testing::ElementsAreArray(matchers));
    }

    // The import writer keeps the group as one member with its configuration list.
    QByteArray const list = configurations({"c4", "c5"});
    QString const kept = output("kept.vzv");
    ASSERT_TRUE(GroupEffectFile::createEffectFileForImport({{e1, "c1"}, {g, list}}, creation(), kept,
                                                           effects_test::filledImage(40, 30, Qt::green)));
    EXPECT_THAT(GroupEffectFile::extractFromEffectData(kept),
                ::testing::ElementsAre(IsGroupMember(e1, QByteArray("c1")), IsGroupMember(g, list)));
}

TEST_F(GroupFilesThroughTheCatalogue, TheGroupTakesTheThumbnailOfItsLastMember)
{
    EffectHash const e1 = effect("One");
    // The package fixtures are red; a group written by the import is green.
    EffectHash const g = group("G", {{e1, "c1"}});
    EffectHash const e2 = effect("Two");

    auto const centre = [](QString const& path) {
        QImage const thumbnail = core::video::effects::vzv2::generateInfoByEffectPath(path, false).thumbnail;
        EXPECT_FALSE(thumbnail.isNull());
        return thumbnail.isNull() ? QColor() : thumbnail.pixelColor(thumbnail.width() / 2, thumbnail.height() / 2);
    };
    QString const lastPlain = output("last-plain.vzv");
    ASSERT_TRUE(GroupEffectFile::createEffectFile({{g, configurations({})}, {e2, ""}}, creation(), lastPlain));
    QColor const red = centre(lastPlain);
    EXPECT_GT(red.red(), 200);
    EXPECT_LT(red.green(), 60);

    // The last member of the flattened list is e1 of the group, a red package, not the green group.
    QString const lastInGroup = output("last-in-group.vzv");
    ASSERT_TRUE(GroupEffectFile::createEffectFile({{e2, ""}, {g, configurations({})}}, creation(), lastInGroup));
    EXPECT_GT(centre(lastInGroup).red(), 200);
}

TEST_F(GroupFilesThroughTheCatalogue, NothingIsWrittenWithoutMembersThumbnailOrReadableNestedGroup)
{
    EffectHash const e1 = effect("One");
    EffectHash const unknown = core::video::effects::calculateHash(QByteArray("no such effect"));

    // A package that says it is a group but whose member list is damaged.
    QString const broken = qs(scratch() / "broken.vzv");
    effects_test::makeZip(fsPath(broken), {{"effect.json", effects_test::effectJson({}, "\"group\"")},
                                           {"images/thumbnail/small.jpg",
                                            effects_test::imageBytes(effects_test::filledImage(8, 6, Qt::red), "PNG")},
                                           {"hash_list.json", "this is not JSON"},
                                           {"configuration_list.json", "[]"}});
    EffectHash const damaged = catalogue(broken);

    struct Case
    {
        char const* what;
        Items items;
    };
    Case const cases[] = {
        {"no items", {}},
        {"a last member the catalogue does not know", {{e1, "c1"}, {unknown, "c"}}},
        {"a nested group whose member list cannot be read", {{e1, "c1"}, {damaged, "[]"}}},
    };
    int attempt = 0;
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        QString const path = output(("refused" + std::to_string(++attempt) + ".vzv").c_str());
        EXPECT_FALSE(GroupEffectFile::createEffectFile(c.items, creation(), path));
        EXPECT_FALSE(QFileInfo::exists(path));
    }

    // An unknown member elsewhere than last is written as it is.
    QString const path = output("with-unknown.vzv");
    ASSERT_TRUE(GroupEffectFile::createEffectFile({{unknown, "u"}, {e1, "c1"}}, creation(), path));
    EXPECT_THAT(GroupEffectFile::extractFromEffectData(path),
                ::testing::ElementsAre(IsGroupMember(unknown, QByteArray("u")), IsGroupMember(e1, QByteArray("c1"))));

    // Without a catalogue there is nothing to look the members up in.
    stop();
    EXPECT_FALSE(GroupEffectFile::createEffectFile({{e1, "c1"}}, creation(), output("no-catalogue.vzv")));
    EXPECT_FALSE(QFileInfo::exists(output("no-catalogue.vzv")));
}

} // namespace
