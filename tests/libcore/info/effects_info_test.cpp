// Effect records from the real effect catalogue: a group effect's members come first with the group's hash, then
// the group; the visual state decides `hidden`; a group kind of another class has no members and no rectangle.

#include "libcore/info/introspector.h"
#include "libcore/video/effects/abstract_effect.h"
#include "libcore/video/effects/group_effect_file.h"
#include "libcore/video/effects/instantiator.h"
#include "libcore/video/effects/vzv2/group_effect.h"
#include "tests/libcore/video/effects/explorer/explorer_fixture.h"
#include "tests/libcore/video/effects/instantiator/instantiator_fixtures.h"
#include "tests/support/test_main.h"

#include <QDate>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

VZ_USE_TEST_MAIN(gui_application);

namespace effects_info_test {

using core::info::EffectInfo;
using core::info::Introspector;
using core::video::effects::AbstractEffect;
using core::video::effects::EffectHash;
using core::video::effects::GroupEffectFile;

// An effect of the group kind that is not the group class: nothing to list as members.
class ForeignGroup : public AbstractEffect
{
public:
    // The kind says group while the class is not vzv2::GroupEffect, so code that goes by the kind
    // and code that goes by the class come to different answers about this object.
    ForeignGroup()
        : AbstractEffect(EffectType::Vzv2Group, core::video::effects::EngineType::Group,
                         EffectHash(QByteArray("fedcba9876543210")))
    {}
    void draw(QImage*, core::video::effects::VideoBoxEffectContext*) override {}
    // Not empty on purpose: the empty rectangle expected in the record at the end of the tests
    // cannot have come from here.
    QRectF rect() const override { return {0.1, 0.2, 0.3, 0.4}; }
};

// Puts real effect packages into the catalogue for each test. Files are written to the scratch
// folder, add() registers them, and the tests then work with the hashes it returns.
class EffectInfoTest : public explorer_test::CatalogueTest
{
protected:
    void SetUp() override
    {
        // gtest calls only this override, so the base set-up has to be called by hand, and before
        // startSettled().
        CatalogueTest::SetUp();
        startSettled();
    }

    // Writes one red object package for each rectangle and registers them all in one batch.
    std::vector<EffectHash> addObjects(std::vector<QRectF> const& places)
    {
        std::vector<std::pair<std::filesystem::path, instantiator_fixtures::Vzv2Package>> packages;
        for (QRectF const& place : places)
            packages.push_back({scratch() / ("object" + std::to_string(m_count++) + ".vzv"),
                                {"\"object\"", instantiator_fixtures::placedAt(place), Qt::red}});
        return add(instantiator_fixtures::writePackages(packages));
    }

    // Returns one hash for each path, in the order of the paths.
    std::vector<EffectHash> add(std::vector<QString> const& paths)
    {
        std::vector<EffectHash> hashes;
        for (QString const& path : paths) {
            // The hash is worked out from the path here, so the test knows what to expect without
            // asking the catalogue.
            hashes.push_back(core::video::effects::calculateHash(path));
            core::video::effects::Explorer::instance()->addEffect(path);
        }
        // One settle() covers the whole batch. It comes before the return because callers look the
        // hashes up with effectPath() right away.
        settle();
        return hashes;
    }

    QString writeGroup(QVector<GroupEffectFile::InitItem> const& items)
    {
        QString const path = explorer_test::qs(scratch() / ("group" + std::to_string(m_count++) + ".vzv"));
        // EXPECT and not ASSERT, because an ASSERT can only be used in a function that returns
        // void. After a failure the path is still returned and the test goes on.
        EXPECT_TRUE(GroupEffectFile::createEffectFileForImport(items, {"Group", "Vezmora", QDate(2024, 5, 1)}, path,
                                                               effects_test::filledImage(8, 8, Qt::gray)));
        return path;
    }

    // Numbers objects and groups together so that no file name is used twice: two objects and then
    // a group become object0, object1 and group2. gtest builds a new fixture for each test, so the
    // count starts at 0 again.
    int m_count = 0;
};

TEST_F(EffectInfoTest, AGroupFollowsItsMembersWhichCarryItsHash)
{
    auto const members = addObjects({{0.1, 0.1, 0.2, 0.2}, {0.5, 0.5, 0.2, 0.2}});
    // The members go in the reverse of the order they were added, so the records can only match if
    // they follow the group's own list.
    EffectHash const groupHash = add({writeGroup({{members[1], {}}, {members[0], {}}})})[0];
    std::unique_ptr<AbstractEffect> const group =
        core::video::effects::instantiate(core::video::effects::Explorer::instance()->effectPath(groupHash), {});
    ASSERT_TRUE(group);
    // Makes sure this is the real group class. Any other class would take the path that the
    // foreign group tests below.
    ASSERT_TRUE(dynamic_cast<core::video::effects::vzv2::GroupEffect*>(group.get()));
    group->show();

    std::vector<EffectInfo> infos;
    // No engine root is needed for effect records. The empty last argument is the enclosing
    // group's hash, which is why the group's own groupHash is empty below.
    Introspector(nullptr).collectEffectInfo(group.get(), infos, QString());
    ASSERT_EQ(infos.size(), 3u);
    QString const groupHex = groupHash.toHexString();
    EXPECT_EQ(infos[0].hash, members[1].toHexString());
    EXPECT_EQ(infos[1].hash, members[0].toHexString());
    for (int i : {0, 1}) {
        EXPECT_EQ(infos[i].groupHash, groupHex);
        EXPECT_FALSE(infos[i].group);
        // Undoes the reversal: record 0 belongs to members[1] and record 1 to members[0].
        EXPECT_EQ(infos[i].path, core::video::effects::Explorer::instance()->effectPath(members[1 - i]));
    }
    EXPECT_EQ(infos[2].hash, groupHex);
    EXPECT_TRUE(infos[2].group);
    EXPECT_TRUE(infos[2].groupHash.isEmpty());
    EXPECT_FALSE(infos[2].hidden);
    EXPECT_EQ(infos[2].rect, group->rect());
    // 32 hex digits stand for 16 bytes, and the next check wants them in lower case.
    EXPECT_EQ(infos[2].hash.size(), 32);
    EXPECT_EQ(infos[2].hash, infos[2].hash.toLower());
}

TEST_F(EffectInfoTest, HiddenUnlessShownAndAForeignGroupHasNoMembers)
{
    auto const hashes = addObjects({{0.2, 0.3, 0.1, 0.1}});
    std::unique_ptr<AbstractEffect> const effect =
        core::video::effects::instantiate(core::video::effects::Explorer::instance()->effectPath(hashes[0]), {});
    ASSERT_TRUE(effect);
    Introspector const introspector(nullptr);

    struct Case
    {
        AbstractEffect::VisualState state;
        bool hidden;
    };
    // Only Shown counts as visible. Showing and Hiding, the states in between, are recorded as
    // hidden.
    for (Case const& c :
         {Case{AbstractEffect::VisualState::Shown, false}, Case{AbstractEffect::VisualState::Hidden, true},
          Case{AbstractEffect::VisualState::Showing, true}, Case{AbstractEffect::VisualState::Hiding, true}}) {
        effect->setVisualState(c.state);
        // A new vector for each state, so the size of one speaks of this call alone.
        std::vector<EffectInfo> infos;
        introspector.collectEffectInfo(effect.get(), infos, QStringLiteral("outer"));
        ASSERT_EQ(infos.size(), 1u);
        EXPECT_EQ(infos[0].hidden, c.hidden) << int(c.state);
        EXPECT_EQ(infos[0].groupHash, "outer");
        EXPECT_EQ(infos[0].rect, effect->rect());
    }
    // Hidden and shown again counts as shown.
    effect->hide();
    effect->show();
    std::vector<EffectInfo> again;
    introspector.collectEffectInfo(effect.get(), again, QString());
    EXPECT_FALSE(again.at(0).hidden);

    ForeignGroup foreign;
    // Both calls share this vector: the foreign group adds one record and the null pointer adds
    // none, which makes one in all.
    std::vector<EffectInfo> infos;
    introspector.collectEffectInfo(&foreign, infos, QString());
    introspector.collectEffectInfo(nullptr, infos, QString());
    ASSERT_EQ(infos.size(), 1u);
    // The group flag follows the kind the effect reports, even though its class gave no members.
    EXPECT_TRUE(infos[0].group);
    EXPECT_EQ(infos[0].rect, QRectF());
    EXPECT_TRUE(infos[0].path.isEmpty());
}

} // namespace effects_info_test
