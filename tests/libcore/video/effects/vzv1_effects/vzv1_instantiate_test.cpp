/*
 * Signed packages are written to disk, their paths handed to instantiate(), and the outcome
 * checked: the class made, its hash, the settings it takes, or the message of the refusal. The
 * fixture's package() puts a description with the wanted subcategory and a preview ahead of a
 * case's own members, so a case lists just what sets it apart. Refusals are read through
 * instantiateFailure(), which turns a std::runtime_error into its text.
 */
#include "libcore/settings/types/effect_hash.h"
#include "libcore/video/effects/vzv1/border_effect.h"
#include "libcore/video/effects/vzv1/face_effect.h"
#include "libcore/video/effects/vzv1/instantiate.h"
#include "libcore/video/effects/vzv1/object_effect.h"
#include "tests/libcore/video/effects/vzv1_effects/vzv1_effect_packages.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

using core::video::effects::AbstractEffect;
using core::video::effects::EffectType;
using core::video::effects::EngineType;
using core::video::effects::vzv1::instantiate;
using vzv1_effect_packages::png;
using vzv1_test::Member;

namespace vzv1_instantiate_test {

QByteArray memberOfText(std::string const& text)
{
    return QByteArray::fromStdString(text);
}

// The one frame names f.png, so a package that uses this loop brings a member of that name too.
// The same text serves as AnimationFiles.xml, FaceAccessoriesFiles.xml and Settings.xml.
QByteArray const oneFrameLoop =
    memberOfText("<MainLoop >\r\n" + vzv1_effect_packages::frameLine("f.png", "0.1") + "</MainLoop>\r\n");
// Read by name, the attributes give the points p0 (0,0), p1 (1,0), p2 (1,1) and p3 (0,1), the
// corners of the unit square in turn. A border's Settings.xml holds this after its loop.
QByteArray const wholeProjection =
    memberOfText("<Projection p3x=\"0\" p2x=\"1\" p3y=\"1\" p1x=\"1\" p2y=\"1\" p0x=\"0\" p1y=\"0\" p0y=\"0\"/>\r\n");

// An empty result means that make() returned normally; an exception of another type is not caught
// here and fails the test by itself.
std::string instantiateFailure(std::function<void()> const& make)
{
    try {
        make();
    } catch (std::runtime_error const& error) {
        return error.what();
    }
    return {};
}

class Vzv1Instantiate : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // GTEST_SKIP in SetUp keeps the test's body from running, so a build with another key
        // reports skipped tests and not failed ones.
        if (!vzv1_test::buildVerifiesTestSignatures())
            GTEST_SKIP() << "the build verifies with another key than the tests sign with";
    }

    // A package with the subcategory's description and a preview ahead of the members.
    QString package(std::string const& subcategory, std::vector<Member> members)
    {
        members.insert(members.begin(), {{"Effect.xml", vzv1_test::standardXml(subcategory)},
                                         {"preview.png", png(Qt::white, {16, 16})}});
        // writeBytes() is called directly because write() would put its own "Fun" description
        // ahead of the members.
        return packages.writeBytes(packages.maker.package(members));
    }

    vzv1_effect_packages::PackageFolder packages;
};

} // namespace vzv1_instantiate_test

using namespace vzv1_instantiate_test;

// Each kind the description gives becomes its effect class, known by the digest of the file's bytes.
TEST_F(Vzv1Instantiate, EachKindBecomesItsEffect)
{
    QByteArray const picture = png(Qt::red, {40, 20});
    struct Case
    {
        std::string subcategory;
        std::vector<Member> members;
        EffectType type;
        EngineType kind;
    };
    // The emoticon has a picture and no animation script, so it is the case whose inner object is
    // expected to be a simple one.
    std::vector<Case> const cases{
        {"Flags",
         {{"AnimationFiles.xml", oneFrameLoop}, {"f.png", picture}},
         EffectType::Vzv1Object,
         EngineType::Object},
        {"Emoticons", {{"640x480/a.png", picture}}, EffectType::Vzv1Object, EngineType::Object},
        {"Masks",
         {{"FaceAccessoriesFiles.xml", oneFrameLoop}, {"f.png", picture}},
         EffectType::Vzv1Face,
         EngineType::Face},
        {"Eye Accessories",
         {{"Settings.xml", memberOfText("<Settings type=\"2\" image=\"f.png\"/>")}, {"f.png", picture}},
         EffectType::Vzv1Face,
         EngineType::Face},
        {"Borders",
         {{"Settings.xml", oneFrameLoop + wholeProjection}, {"f.png", picture}},
         EffectType::Vzv1Border,
         EngineType::Border},
        // A border package with an animation is an object.
        {"Borders",
         {{"AnimationFiles.xml", oneFrameLoop}, {"f.png", picture}},
         EffectType::Vzv1Object,
         EngineType::Object},
    };
    for (Case const& c : cases) {
        QString const path = package(c.subcategory, c.members);
        std::unique_ptr<AbstractEffect> const effect = instantiate(path, {});
        ASSERT_TRUE(effect) << c.subcategory;
        EXPECT_EQ(effect->type(), c.type) << c.subcategory;
        EXPECT_EQ(effect->engineType(), c.kind) << c.subcategory;
        EXPECT_EQ(effect->hash(), core::video::effects::calculateHash(path)) << c.subcategory;
        if (c.type == EffectType::Vzv1Object) {
            auto const* object = dynamic_cast<core::video::effects::vzv1::ObjectEffect*>(effect.get());
            ASSERT_NE(object, nullptr);
            // package() took the members by value, so front() is still the first member the case
            // lists, not Effect.xml. A case with an animation has to list AnimationFiles.xml first
            // for this choice to hold.
            EXPECT_EQ(object->inner()->type(), c.members.front().name == "AnimationFiles.xml"
                                                   ? EffectType::Vzv1AnimatedObject
                                                   : EffectType::Vzv1SimpleObject);
        }
    }
}

// The saved settings reach the object effect: its place comes back.
TEST_F(Vzv1Instantiate, AnObjectGetsItsSavedPlaceBack)
{
    QString const path = package("Holidays", {{"AnimationFiles.xml", oneFrameLoop}, {"f.png", png(Qt::red, {64, 48})}});
    auto const first = instantiate(path, {});
    first->setRect(QRectF(0.25, 0.5, 0.1, 0.075));
    QByteArray const settings = first->saveSettings();
    // Empty bytes are what a first start passes, so the settings have to hold something before
    // restoring can be tested.
    ASSERT_FALSE(settings.isEmpty());
    auto const second = instantiate(path, settings);
    EXPECT_EQ(second->rect(), first->rect());
    // The other kinds have nothing to take and take nothing.
    auto const border = instantiate(
        package("Borders", {{"Settings.xml", oneFrameLoop + wholeProjection}, {"f.png", png(Qt::red, {8, 8})}}),
        settings);
    EXPECT_TRUE(border->saveSettings().isEmpty());
}

TEST_F(Vzv1Instantiate, PackagesThatMakeNoEffectAreRefused)
{
    QByteArray const picture = png(Qt::red, {40, 20});
    struct Case
    {
        char const* name;
        std::string subcategory;
        std::vector<Member> members;
        std::string message;
    };
    std::vector<Case> const cases{
        {"unknown subcategory", "Face Masks", {{"f.png", picture}}, "Unsupported vzv1 effect type"},
        {"border without settings", "Borders", {{"f.png", picture}}, "Zip does not contain the file Settings.xml"},
        {"border without wholeProjection",
         "Borders",
         {{"Settings.xml", oneFrameLoop}, {"f.png", picture}},
         "Invalid border effect settings."},
        {"face without accessory", "Masks", {{"Settings.xml", memberOfText("<S/>")}}, "Invalid face effect options."},
        {"object without pictures", "Fun", {{"readme.txt", memberOfText("hello")}}, "Did not find effect images"},
    };
    for (Case const& c : cases) {
        QString const path = package(c.subcategory, c.members);
        // A package that is accepted gives an empty text, which matches none of the messages, so
        // the comparison also catches a missing refusal.
        EXPECT_EQ(instantiateFailure([&] { instantiate(path, {}); }), c.message) << c.name;
    }

    // No description, a file that is no package, a path without the ending, a path that is not there.
    QString const undescribed = packages.writeBytes(packages.maker.package({{"f.png", picture}}));
    // Made by the maker directly: package() would add the Effect.xml whose absence is tested.
    EXPECT_EQ(instantiateFailure([&] { instantiate(undescribed, {}); }), "Zip does not contain the file Effect.xml");
    QString const garbage = packages.writeBytes(QByteArray(3000, 'z'));
    EXPECT_FALSE(instantiateFailure([&] { instantiate(garbage, {}); }).empty());
    QString const good = package("Borders", {{"Settings.xml", oneFrameLoop + wholeProjection}, {"f.png", picture}});
    // This is the eighth package of the test, effect7.vzv, so the copy is effect7.vzv.zip: the
    // same bytes under another ending.
    QString const renamed = good + ".zip";
    ASSERT_TRUE(QFile::copy(good, renamed));
    EXPECT_FALSE(instantiateFailure([&] { instantiate(renamed, {}); }).empty());
    // Here the ending is right, effect7.vzvx.vzv, but no such file exists.
    EXPECT_FALSE(instantiateFailure([&] { instantiate(good + "x.vzv", {}); }).empty());
}
