// A group effect on the real catalogue: its members are the catalogue's effects named by the group file, built in
// file order; the pointer, focus, visibility and drawing go to them; its settings keep each member's own.

#include "libcore/video/effects/abstract_effect.h"
#include "libcore/video/effects/group_effect_file.h"
#include "libcore/video/effects/instantiator.h"
#include "libcore/video/effects/vzv2/group_effect.h"
#include "tests/libcore/video/effects/explorer/explorer_fixture.h"
#include "tests/libcore/video/effects/instantiator/instantiator_fixtures.h"
#include "tests/libcore/video/effects/vze_effects/vze_effect_fixtures.h"
#include "tests/support/log_capture.h"
#include "tests/support/pictures.h"
#include "tests/support/test_main.h"

#include <QDataStream>
#include <QFile>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

VZ_USE_TEST_MAIN(gui_application);

using core::video::effects::AbstractEffect;
using core::video::effects::calculateHash;
using core::video::effects::EffectHash;
using core::video::effects::EffectType;
using core::video::effects::EngineType;
using core::video::effects::GroupEffectFile;
using core::video::effects::VisualState;
using core::video::effects::vzv2::GroupEffect;
using namespace instantiator_fixtures;

namespace group_effect_test {

QByteArray areaSettings(QRectF const& rect)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << rect.x() << rect.y() << rect.width() << rect.height();
    return bytes;
}

struct Opened
{
    std::unique_ptr<AbstractEffect> effect;
    GroupEffect* group = nullptr;
    QVector<QSharedPointer<AbstractEffect>> members;
};

class GroupEffectTest : public explorer_test::CatalogueTest
{
protected:
    void SetUp() override
    {
        CatalogueTest::SetUp();
        startSettled();
    }

    // Placed object packages of the colours, added to the catalogue; their hashes in the same order.
    std::vector<EffectHash> addObjects(std::vector<std::pair<QColor, QRectF>> const& objects,
                                       std::string const& type = "\"object\"")
    {
        std::vector<std::pair<std::filesystem::path, Vzv2Package>> packages;
        for (auto const& [colour, rect] : objects)
            packages.push_back({scratch() / ("object" + std::to_string(m_count++) + ".vzv"),
                                Vzv2Package{type, placedAt(rect), colour}});
        return add(writePackages(packages));
    }

    std::vector<EffectHash> add(std::vector<QString> const& paths)
    {
        std::vector<EffectHash> hashes;
        for (QString const& path : paths) {
            hashes.push_back(calculateHash(path));
            core::video::effects::Explorer::instance()->addEffect(path);
        }
        settle();
        for (auto const& hash : hashes)
            EXPECT_FALSE(core::video::effects::Explorer::instance()->effectPath(hash).isEmpty());
        return hashes;
    }

    QString writeGroup(QVector<GroupEffectFile::InitItem> const& items)
    {
        QString const path = explorer_test::qs(scratch() / ("group" + std::to_string(m_count++) + ".vzv"));
        EXPECT_TRUE(GroupEffectFile::createEffectFileForImport(items, {"Group", "Vezmora", QDate(2024, 5, 1)}, path,
                                                               effects_test::filledImage(8, 8, Qt::gray)));
        return path;
    }

    static Opened open(QString const& path, QByteArray const& settings = {})
    {
        Opened opened;
        opened.effect = core::video::effects::instantiate(path, settings);
        opened.group = dynamic_cast<GroupEffect*>(opened.effect.get());
        EXPECT_NE(opened.group, nullptr);
        if (opened.group)
            opened.members = opened.group->effects();
        return opened;
    }

    int m_count = 0;
};

std::vector<EffectHash> hashesOf(QVector<QSharedPointer<AbstractEffect>> const& members)
{
    std::vector<EffectHash> hashes;
    for (auto const& member : members)
        hashes.push_back(member->hash());
    return hashes;
}

std::vector<bool> focusOf(QVector<QSharedPointer<AbstractEffect>> const& members)
{
    std::vector<bool> focus;
    for (auto const& member : members)
        focus.push_back(member->focus());
    return focus;
}

EffectHash unknownHash()
{
    return EffectHash(QByteArray("0123456789abcdef"));
}

} // namespace group_effect_test

using namespace group_effect_test;

// The members are the catalogue's effects in the order of the file (not the catalogue's), each with the settings the
// file gives it; a hash the catalogue does not know is left out without a word.
TEST_F(GroupEffectTest, MembersComeFromTheCatalogueInFileOrder)
{
    QRectF const places[] = {{0.1, 0.1, 0.2, 0.2}, {0.4, 0.1, 0.2, 0.2}, {0.7, 0.1, 0.2, 0.2}};
    auto const hashes = addObjects({{Qt::red, places[0]}, {Qt::green, places[1]}, {Qt::blue, places[2]}});
    QRectF const given(0.5, 0.6, 0.1, 0.1);
    QString const path = writeGroup(
        {{hashes[2], {}}, {unknownHash(), areaSettings(given)}, {hashes[0], {}}, {hashes[1], areaSettings(given)}});

    Opened opened;
    auto const records = test_support::recordsLoggedBy([&] { opened = open(path); });
    ASSERT_NE(opened.group, nullptr);
    EXPECT_EQ(opened.effect->type(), EffectType::Vzv2Group);
    EXPECT_EQ(opened.effect->engineType(), EngineType::Group);
    EXPECT_EQ(opened.effect->hash(), calculateHash(path));
    EXPECT_EQ(hashesOf(opened.members), std::vector<EffectHash>({hashes[2], hashes[0], hashes[1]}));
    for (auto const& member : opened.members)
        EXPECT_EQ(member->type(), EffectType::Vzv2Object);
    expectRectNear(opened.members[0]->rect(), places[2]);
    expectRectNear(opened.members[1]->rect(), places[0]);
    expectRectNear(opened.members[2]->rect(), given);
    for (auto const& record : records)
        EXPECT_NE(record.module, "effects") << record.text;
}

// Members are built like any effect file, so a group holds effects of the older formats and other groups; a nested
// group's settings, a configuration list of its own, come back with the outer group's.
TEST_F(GroupEffectTest, MembersMayBeOfAnyFormatAndGroupsThemselves)
{
    auto const objects = addObjects({{Qt::red, {0.1, 0.1, 0.2, 0.2}}, {Qt::blue, {0.5, 0.5, 0.2, 0.2}}});
    vze_effect_fixtures::Files vze;
    auto const older =
        add({vze.makeOne(vze_effect_fixtures::objectContainer({vze_effect_fixtures::solidPng(320, 240, Qt::green)}))});
    auto const inner = add({writeGroup({{objects[0], {}}, {objects[1], {}}})});
    QString const outer = writeGroup({{older[0], {}}, {inner[0], {}}});

    Opened opened = open(outer);
    ASSERT_EQ(hashesOf(opened.members), std::vector<EffectHash>({older[0], inner[0]}));
    EXPECT_EQ(opened.members[0]->type(), EffectType::VzeObject);
    ASSERT_EQ(opened.members[1]->type(), EffectType::Vzv2Group);
    auto const nested = opened.members[1].staticCast<GroupEffect>()->effects();
    ASSERT_EQ(hashesOf(nested), std::vector<EffectHash>({objects[0], objects[1]}));

    QRectF const olderPlace(0.2, 0.3, 0.3, 0.1);
    QRectF const nestedPlace(0.6, 0.1, 0.2, 0.2);
    opened.members[0]->setRect(olderPlace);
    nested[1]->setRect(nestedPlace);
    Opened reopened = open(outer, opened.effect->saveSettings());
    ASSERT_EQ(reopened.members.size(), 2);
    expectRectNear(reopened.members[0]->rect(), olderPlace);
    auto const nestedAgain = reopened.members[1].staticCast<GroupEffect>()->effects();
    ASSERT_EQ(nestedAgain.size(), 2);
    expectRectNear(nestedAgain[0]->rect(), QRectF(0.1, 0.1, 0.2, 0.2));
    expectRectNear(nestedAgain[1]->rect(), nestedPlace);
}

// A member that the catalogue lists but whose file cannot be built is left out with an error in the log; the
// others are there.
TEST_F(GroupEffectTest, AMemberThatFailsToBuildIsLeftOutAndLogged)
{
    auto const good = addObjects({{Qt::red, {0.1, 0.1, 0.2, 0.2}}, {Qt::blue, {0.5, 0.5, 0.2, 0.2}}});
    auto const broken = add({writePackage(scratch() / "broken.vzv", {"\"object\"", std::nullopt, Qt::green, QSize()})});
    QString const path = writeGroup({{good[0], {}}, {broken[0], {}}, {good[1], {}}});

    Opened opened;
    auto const records = test_support::recordsLoggedBy([&] { opened = open(path); });
    EXPECT_EQ(hashesOf(opened.members), std::vector<EffectHash>({good[0], good[1]}));

    // The whole report of the refusal, on one line of the log.
    std::string report;
    try {
        core::video::effects::instantiate(core::video::effects::Explorer::instance()->effectPath(broken[0]), {});
    } catch (std::runtime_error const& error) {
        report = QString::fromUtf8(error.what()).replace("\n", "\\n").toStdString();
    }
    ASSERT_NE(report.find("Error while creating as vzv2: Did not find effect images"), std::string::npos) << report;
    std::vector<test_support::LogRecord> lines;
    for (auto const& record : records)
        if (record.module == "effects")
            lines.push_back(record);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, "ERROR");
    EXPECT_EQ(lines[0].text, "Can not init hash: " + broken[0].serialize().toHex().toStdString() + " what: " + report);
}

// A member's file replaced by the group behind the catalogue's back makes the group its own member: each group
// built its members without end, until the stack ran out. The nesting now stops at the bound the dependency
// check keeps, its innermost group without the member, and the log says why.
TEST_F(GroupEffectTest, AGroupThatBecameItsOwnMemberStopsAtTheDepthBound)
{
    auto const objects = addObjects({{Qt::red, {0.1, 0.1, 0.2, 0.2}}});
    QString const memberPath = core::video::effects::Explorer::instance()->effectPath(objects[0]);
    QString const group = writeGroup({{objects[0], {}}});
    ASSERT_TRUE(QFile::remove(memberPath));
    ASSERT_TRUE(QFile::copy(group, memberPath));

    Opened opened;
    auto const records = test_support::recordsLoggedBy([&] { opened = open(group); });
    int depth = 1;
    QVector<QSharedPointer<AbstractEffect>> members = opened.members;
    while (!members.isEmpty() && depth <= GroupEffectFile::kMaxDepth) {
        ASSERT_EQ(members.size(), 1);
        auto const inner = members.first().dynamicCast<GroupEffect>();
        ASSERT_TRUE(inner) << "depth " << depth;
        members = inner->effects();
        ++depth;
    }
    EXPECT_EQ(depth, GroupEffectFile::kMaxDepth);
    int refusals = 0;
    for (auto const& record : records)
        refusals += record.text.find("groups nested deeper than the bound") != std::string::npos ? 1 : 0;
    EXPECT_EQ(refusals, 1);
}

// Three members, the second gone from the catalogue: the third keeps its own settings when the group is saved and
// opened again, and the second gets its own back once it returns.
TEST_F(GroupEffectTest, SettingsStayWithTheirMemberWhenAnEarlierOneIsGone)
{
    QRectF const defaults[] = {{0.1, 0.1, 0.2, 0.2}, {0.4, 0.4, 0.2, 0.2}, {0.7, 0.7, 0.2, 0.2}};
    QString const secondPath = writePackage(scratch() / "second.vzv", {"\"object\"", placedAt(defaults[1]), Qt::green});
    auto hashes = addObjects({{Qt::red, defaults[0]}});
    hashes.push_back(add({secondPath}).front());
    hashes.push_back(addObjects({{Qt::blue, defaults[2]}}).front());
    QString const path = writeGroup({{hashes[0], areaSettings(defaults[0])},
                                     {hashes[1], areaSettings(defaults[1])},
                                     {hashes[2], areaSettings(defaults[2])}});

    core::video::effects::Explorer::instance()->deleteEffect(hashes[1]);
    settle();
    ASSERT_TRUE(core::video::effects::Explorer::instance()->effectPath(hashes[1]).isEmpty());

    Opened first = open(path);
    ASSERT_EQ(hashesOf(first.members), std::vector<EffectHash>({hashes[0], hashes[2]}));
    QRectF const movedFirst(0.05, 0.3, 0.2, 0.2);
    QRectF const movedThird(0.6, 0.1, 0.2, 0.2);
    first.members[0]->setRect(movedFirst);
    first.members[1]->setRect(movedThird);
    QByteArray const saved = first.effect->saveSettings();
    // One entry per item of the file, each where the item stands.
    EXPECT_EQ(GroupEffectFile::deserializeConfigurations(saved).size(), 3);

    Opened reopened = open(path, saved);
    ASSERT_EQ(hashesOf(reopened.members), std::vector<EffectHash>({hashes[0], hashes[2]}));
    expectRectNear(reopened.members[0]->rect(), movedFirst);
    expectRectNear(reopened.members[1]->rect(), movedThird);

    // Saved again while the second is still away, and then it comes back.
    QByteArray const savedAgain = reopened.effect->saveSettings();
    add({secondPath});
    Opened complete = open(path, savedAgain);
    ASSERT_EQ(hashesOf(complete.members), hashes);
    expectRectNear(complete.members[0]->rect(), movedFirst);
    expectRectNear(complete.members[1]->rect(), defaults[1]);
    expectRectNear(complete.members[2]->rect(), movedThird);
}

// Where two object members overlap the later one, drawn over the other, takes the hover and the press, and only it
// moves with the drag. Clearing the focus leaves no member with it.
TEST_F(GroupEffectTest, ThePointerGoesToTheLaterOfOverlappingMembers)
{
    QRectF const earlierPlace(0.1, 0.1, 0.4, 0.4);
    QRectF const laterPlace(0.3, 0.3, 0.4, 0.4);
    auto const hashes = addObjects({{Qt::red, earlierPlace}, {Qt::blue, laterPlace}});
    Opened opened = open(writeGroup({{hashes[0], {}}, {hashes[1], {}}}));
    ASSERT_EQ(opened.members.size(), 2);
    GroupEffect& group = *opened.group;
    group.updateEffectArea(QSize(500, 500));
    group.setFocus();

    // Neither hovered nor pressed: the arrow.
    group.mouseMoveEvent(QPointF(0.95, 0.95));
    EXPECT_EQ(group.cursorShape(), core::misc::CursorShape::Arrow);
    EXPECT_EQ(focusOf(opened.members), std::vector<bool>({false, false}));
    EXPECT_TRUE(group.contains(QPointF(0.2, 0.2)));
    EXPECT_FALSE(group.contains(QPointF(0.95, 0.95)));

    QPointF const both(0.4, 0.4);
    group.mouseMoveEvent(both);
    group.mouseMoveEvent(both);
    EXPECT_EQ(focusOf(opened.members), std::vector<bool>({false, true}));
    EXPECT_EQ(group.cursorShape(), opened.members[1]->cursorShape());

    EXPECT_TRUE(group.mouseLeftButtonPressEvent(both));
    EXPECT_EQ(focusOf(opened.members), std::vector<bool>({false, true}));
    group.mouseMoveEvent(QPointF(0.45, 0.45));
    group.mouseLeftButtonReleaseEvent(QPointF(0.45, 0.45));
    expectRectNear(opened.members[0]->rect(), earlierPlace);
    expectRectNear(opened.members[1]->rect(), laterPlace.translated(0.05, 0.05));

    // A press beside both takes nothing and changes nothing.
    EXPECT_FALSE(group.mouseLeftButtonPressEvent(QPointF(0.95, 0.05)));
    EXPECT_EQ(focusOf(opened.members), std::vector<bool>({false, true}));

    group.clearFocus();
    EXPECT_EQ(focusOf(opened.members), std::vector<bool>({false, false}));
    EXPECT_EQ(group.cursorShape(), core::misc::CursorShape::Arrow);
}

// The group is as visible as its most active member: fading in over fading out over shown over hidden.
TEST_F(GroupEffectTest, VisualStateIsThatOfTheMostActiveMember)
{
    auto hashes = addObjects({{Qt::red, {0.1, 0.1, 0.2, 0.2}}});
    hashes.push_back(
        add({writePackage(
                scratch() / "lowers.vzv",
                {"\"lowers\"", R"({"canvas_aspect": 1.5, "position": [0, 0.75], "size": [1, 0.25]})", Qt::cyan})})
            .front());
    Opened opened = open(writeGroup({{hashes[0], {}}, {hashes[1], {}}}));
    ASSERT_EQ(opened.members.size(), 2);
    EXPECT_EQ(opened.group->visualState(), VisualState::Hidden);

    struct Case
    {
        VisualState first;
        VisualState second;
        VisualState group;
    };
    Case const cases[] = {
        {VisualState::Shown, VisualState::Hidden, VisualState::Shown},
        {VisualState::Hidden, VisualState::Showing, VisualState::Showing},
        {VisualState::Hiding, VisualState::Shown, VisualState::Hiding},
        {VisualState::Showing, VisualState::Hiding, VisualState::Showing},
        {VisualState::Hidden, VisualState::Hidden, VisualState::Hidden},
    };
    for (auto const& c : cases) {
        opened.members[0]->setVisualState(c.first);
        opened.members[1]->setVisualState(c.second);
        EXPECT_EQ(opened.group->visualState(), c.group) << int(c.first) << " " << int(c.second);
    }

    // show and hide reach every member: the lower third fades, the object just appears.
    opened.group->show();
    EXPECT_EQ(opened.members[0]->visualState(), VisualState::Shown);
    EXPECT_EQ(opened.members[1]->visualState(), VisualState::Showing);
    EXPECT_EQ(opened.group->visualState(), VisualState::Showing);
    opened.group->hide();
    EXPECT_EQ(opened.members[0]->visualState(), VisualState::Hidden);
    EXPECT_EQ(opened.group->visualState(), VisualState::Hiding);

    // A group whose members are all gone is hidden, contains nothing and takes no press.
    Opened empty = open(writeGroup({{unknownHash(), {}}}));
    EXPECT_TRUE(empty.members.isEmpty());
    EXPECT_EQ(empty.group->visualState(), VisualState::Hidden);
    EXPECT_FALSE(empty.group->contains(QPointF(0.5, 0.5)));
    EXPECT_FALSE(empty.group->mouseLeftButtonPressEvent(QPointF(0.5, 0.5)));
    EXPECT_TRUE(GroupEffectFile::deserializeConfigurations(empty.effect->saveSettings()).size() == 1);
}

// Drawing draws every member in order, the later over the earlier.
TEST_F(GroupEffectTest, DrawsItsMembersTheLaterOverTheEarlier)
{
    auto const hashes = addObjects({{Qt::red, {0.1, 0.1, 0.5, 0.5}}, {Qt::blue, {0.4, 0.4, 0.5, 0.5}}});
    Opened opened = open(writeGroup({{hashes[0], {}}, {hashes[1], {}}}));
    QImage frame = groundFrame(400, 400);
    opened.group->draw(&frame, nullptr);
    test_support::keepPicture(frame, "group_of_two_objects");
    EXPECT_EQ(boxOf(frame, Qt::blue), QRect(160, 160, 200, 200));
    // The red square shows where the blue one does not cover it.
    EXPECT_EQ(boxOf(frame, Qt::red), QRect(40, 40, 200, 200));
    EXPECT_TRUE(nearColour(frame.pixelColor(200, 200), Qt::blue));
    EXPECT_TRUE(nearColour(frame.pixelColor(100, 100), Qt::red));
    EXPECT_TRUE(nearColour(frame.pixelColor(380, 20), QColor(10, 20, 30)));
}
