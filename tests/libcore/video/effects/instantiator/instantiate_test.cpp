// One entry from an effect file to its live effect: the vzv2 kinds each become their class, the older formats go
// through their own readers, and a file nobody takes is refused with every reader's reason.

#include "libcore/settings/types/effect_hash.h"
#include "libcore/video/effects/abstract_effect.h"
#include "libcore/video/effects/instantiator.h"
#include "libcore/video/effects/vzv2/instantiate.h"
#include "tests/libcore/video/effects/instantiator/instantiator_fixtures.h"
#include "tests/libcore/video/effects/vze_effects/vze_effect_fixtures.h"
#include "tests/libcore/video/effects/vzv1_effects/vzv1_effect_packages.h"
#include "tests/support/log_capture.h"
#include "tests/support/pictures.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"

#include <QFile>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

VZ_USE_TEST_MAIN(gui_application);

using core::video::effects::AbstractEffect;
using core::video::effects::calculateHash;
using core::video::effects::EffectType;
using core::video::effects::EngineType;
using core::video::effects::instantiate;
using namespace instantiator_fixtures;

namespace instantiate_test {

// The text of the runtime error the call throws; "(built)" when it returns.
template <typename Call> std::string refusal(Call&& call)
{
    try {
        call();
    } catch (std::runtime_error const& error) {
        return error.what();
    }
    return "(built)";
}

QString writeText(test_support::TempFolder const& folder, std::string const& name, QByteArray const& text)
{
    QString const path = QString::fromStdString((folder.path() / name).string());
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    return path;
}

// A face mask's properties: a picture "mask.png" with 75 pivots on a grid over it.
std::string faceMaskProperties()
{
    std::string pivots;
    for (int i = 0; i < 75; ++i)
        pivots += (i ? ", " : "") + std::string("{\"x\": ") + std::to_string((i % 15) / 14.0) +
                  ", \"y\": " + std::to_string((i / 15) / 4.0) + "}";
    return R"({"face_mask_data": {"face_mask_image_path": "mask.png", "face_mask_image_format": "PNG", )"
           R"("mask_data": {"mask_pivots": [)" +
           pivots + "]}}}";
}

} // namespace instantiate_test

using namespace instantiate_test;

TEST(Instantiate, AMissingFileIsNullWithOneWarningAndNoReport)
{
    test_support::TempFolder folder;
    QString const missing = QString::fromStdString((folder.path() / "gone.vzv").string());
    std::unique_ptr<AbstractEffect> effect;
    auto const records = test_support::recordsLoggedBy([&] { EXPECT_NO_THROW(effect = instantiate(missing, {})); });
    EXPECT_EQ(effect, nullptr);

    std::vector<test_support::LogRecord> mentioning;
    for (auto const& record : records)
        if (record.text.find("gone.vzv") != std::string::npos)
            mentioning.push_back(record);
    ASSERT_EQ(mentioning.size(), 1u);
    EXPECT_EQ(mentioning[0].text, "There is no such file " + missing.toStdString());
    EXPECT_EQ(mentioning[0].level, "WARNING");
    EXPECT_EQ(mentioning[0].module, "effects");
    EXPECT_EQ(mentioning[0].function, "instantiate");
    EXPECT_NE(mentioning[0].position.find("libcore/video/effects/instantiator"), std::string::npos)
        << mentioning[0].position;
}

// The report names the file, then why each reader refused it, in the order they were tried: four lines. Every reader
// of this build is asked (none is missing from it), and an error of another kind than a runtime error, which the vze
// reader raises for a face file without its properties, is refused the same way instead of leaving the call.
TEST(Instantiate, AFileNoReaderTakesIsRefusedWithEveryReadersReason)
{
    test_support::TempFolder folder;
    vze_effect_fixtures::Files vze;
    QString const text = writeText(folder, "notes.vzv", "just some words\n");
    QString const faceWithoutProperties = vze.makeOne(vze_effect_fixtures::container(
        4, QJsonArray{vze_effect_fixtures::file("mask.png", vze_effect_fixtures::solidPng(20, 10, Qt::red))}));

    for (QString const& path : {text, faceWithoutProperties}) {
        SCOPED_TRACE(path.toStdString());
        std::string const report = refusal([&] { instantiate(path, {}); });
        auto const lines = linesOf(report);
        ASSERT_EQ(lines.size(), 4u) << report;
        EXPECT_EQ(report.back(), '\n');
        EXPECT_EQ(lines[0], "File '" + path.toStdString() + "' is not valid effect.");
        char const* const prefixes[] = {
            "Error while creating as vzv2: ", "Error while creating as vzv1: ", "Error while creating as vze: "};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(lines[i + 1].rfind(prefixes[i], 0), 0u) << lines[i + 1];
            EXPECT_GT(lines[i + 1].size(), std::string(prefixes[i]).size()) << "no reason given";
            EXPECT_EQ(lines[i + 1].find("no reader"), std::string::npos) << lines[i + 1];
        }
    }
}

// Each kind becomes its class (the face mask is only built here, not drawn; it counts as a face effect), carries the
// digest of the file, and a full-frame object is told from a placed one by its type name alone: it covers the frame
// and takes no press.
TEST(Vzv2Instantiate, EachKindBecomesItsClass)
{
    test_support::TempFolder folder;
    std::string const placed = placedAt(QRectF(0.25, 0.25, 0.5, 0.5));
    struct Case
    {
        char const* name;
        Vzv2Package package;
        EffectType type;
        EngineType kind;
    };
    std::vector<Case> const cases{
        {"object", {"\"object\"", placed, Qt::red}, EffectType::Vzv2Object, EngineType::Object},
        {"fullscreen_object", {"\"fullscreen_object\"", placed, Qt::green}, EffectType::Vzv2Object, EngineType::Object},
        {"animation",
         {"\"animation\"", R"({"canvas_aspect": 1, "position": [0.1, 0.2], "size": [0.3, 0.3]})", Qt::blue, QSize()},
         EffectType::Vzv2AnimatedObject,
         EngineType::Object},
        {"face", {"\"face\"", placed, Qt::yellow}, EffectType::Vzv2Face, EngineType::Face},
        {"lowers",
         {"\"lowers\"", R"({"canvas_aspect": 1.5, "position": [0, 0.75], "size": [1, 0.25]})", Qt::cyan},
         EffectType::Vzv2LowerThird,
         EngineType::Lowers},
        {"face_modifications",
         {"\"face_modifications\"",
          faceMaskProperties(),
          Qt::magenta,
          QSize(),
          true,
          {{"mask.png", effects_test::imageBytes(effects_test::filledImage(60, 80, Qt::magenta), "PNG")}}},
         EffectType::Vzv2FaceMask,
         EngineType::Face},
    };
    std::vector<std::pair<std::filesystem::path, Vzv2Package>> packages;
    for (auto const& c : cases)
        packages.push_back({folder.path() / (std::string(c.name) + ".vzv"), c.package});
    auto const paths = writePackages(packages);

    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        std::unique_ptr<AbstractEffect> const effect = instantiate(paths[i], {});
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(effect->type(), cases[i].type);
        EXPECT_EQ(effect->engineType(), cases[i].kind);
        EXPECT_EQ(effect->hash(), calculateHash(paths[i]));
        EXPECT_EQ(core::video::effects::vzv2::instantiate(paths[i], {})->type(), cases[i].type);
    }

    // The placed object takes a press on its picture and draws in its area; the full-frame one does neither.
    auto const object = instantiate(paths[0], {});
    auto const fullscreen = instantiate(paths[1], {});
    EXPECT_TRUE(object->mouseLeftButtonPressEvent(QPointF(0.5, 0.5)));
    EXPECT_FALSE(fullscreen->mouseLeftButtonPressEvent(QPointF(0.5, 0.5)));
    QImage placedFrame = groundFrame(200, 200);
    object->draw(&placedFrame, nullptr);
    QImage wholeFrame = groundFrame(200, 200);
    fullscreen->draw(&wholeFrame, nullptr);
    test_support::keepPicture(placedFrame, "instantiate_object");
    test_support::keepPicture(wholeFrame, "instantiate_fullscreen_object");
    EXPECT_EQ(boxOf(placedFrame, Qt::red), QRect(50, 50, 100, 100));
    EXPECT_EQ(boxOf(wholeFrame, Qt::green), QRect(0, 0, 200, 200));
}

// The saved settings reach the kinds that keep a place; the lower third has a fixed place and takes none.
TEST(Vzv2Instantiate, SavedSettingsReachTheKindsThatKeepThem)
{
    test_support::TempFolder folder;
    auto const paths = writePackages({
        {folder.path() / "object.vzv", {"\"object\"", placedAt(QRectF(0.1, 0.2, 0.3, 0.3)), Qt::red}},
        {folder.path() / "animation.vzv",
         {"\"animation\"", R"({"canvas_aspect": 1, "position": [0.1, 0.2], "size": [0.3, 0.3]})", Qt::blue, QSize()}},
        {folder.path() / "lowers.vzv",
         {"\"lowers\"", R"({"canvas_aspect": 1.5, "position": [0, 0.75], "size": [1, 0.25]})", Qt::cyan}},
    });
    QRectF const moved(0.5, 0.4, 0.2, 0.2);
    for (QString const& path : {paths[0], paths[1]}) {
        SCOPED_TRACE(path.toStdString());
        auto const first = instantiate(path, {});
        first->setRect(moved);
        auto const again = instantiate(path, first->saveSettings());
        expectRectNear(again->rect(), moved);
    }

    auto const object = instantiate(paths[0], {});
    object->setRect(moved);
    auto const lowers = instantiate(paths[2], object->saveSettings());
    EXPECT_TRUE(lowers->saveSettings().isEmpty());
    // Faded in over 20 frames, at its designed place, not the object's.
    lowers->show();
    QImage frame;
    for (int i = 0; i < 21; ++i) {
        frame = groundFrame(300, 200);
        lowers->draw(&frame, nullptr);
    }
    EXPECT_EQ(boxOf(frame, Qt::cyan), QRect(0, 150, 300, 50));
}

TEST(Vzv2Instantiate, PackagesThatMakeNoEffectAreRefused)
{
    test_support::TempFolder folder;
    struct Case
    {
        char const* name;
        Vzv2Package package;
        std::string reason;
    };
    std::vector<Case> const cases{
        // The preview is read too: a package without one is no effect, whatever else it holds.
        {"no_preview",
         {"\"object\"", placedAt(QRectF(0.1, 0.1, 0.2, 0.2)), Qt::red, QSize(64, 64), false},
         "Vzv effect does not contain preview image."},
        {"unknown_kind", {"\"sparkles\"", std::nullopt, Qt::red}, "Unsupported vzv2 effect type: sparkles"},
        {"object_without_picture", {"\"object\"", std::nullopt, Qt::red, QSize()}, "Did not find effect images"},
    };
    std::vector<std::pair<std::filesystem::path, Vzv2Package>> packages;
    for (auto const& c : cases)
        packages.push_back({folder.path() / (std::string(c.name) + ".vzv"), c.package});
    auto const paths = writePackages(packages);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(refusal([&] { core::video::effects::vzv2::instantiate(paths[i], {}); }), cases[i].reason);
        auto const lines = linesOf(refusal([&] { instantiate(paths[i], {}); }));
        ASSERT_EQ(lines.size(), 4u);
        EXPECT_EQ(lines[1], "Error while creating as vzv2: " + cases[i].reason);
    }
}

// A package of the older signed format and a vze file are taken by their own readers, with the saved place.
TEST(Instantiate, OlderFormatsAreTakenByTheirOwnReaders)
{
    vze_effect_fixtures::Files vze;
    QString const vzePath =
        vze.makeOne(vze_effect_fixtures::objectContainer({vze_effect_fixtures::solidPng(320, 240, Qt::red)}));
    auto const vzeEffect = instantiate(vzePath, {});
    ASSERT_NE(vzeEffect, nullptr);
    EXPECT_EQ(vzeEffect->type(), EffectType::VzeObject);
    EXPECT_EQ(vzeEffect->hash(), calculateHash(vzePath));
    vzeEffect->setRect(QRectF(0.1, 0.2, 0.3, 0.1));
    EXPECT_EQ(instantiate(vzePath, vzeEffect->saveSettings())->rect(), QRectF(0.1, 0.2, 0.3, 0.1));

    if (!vzv1_test::buildVerifiesTestSignatures())
        GTEST_SKIP() << "the build verifies vzv1 packages with another key than the tests sign with";
    vzv1_effect_packages::PackageFolder vzv1;
    QString const vzv1Path = vzv1.write({{"640x480/a.png", vzv1_effect_packages::png(Qt::red, {40, 20})}});
    auto const vzv1Effect = instantiate(vzv1Path, {});
    ASSERT_NE(vzv1Effect, nullptr);
    EXPECT_EQ(vzv1Effect->type(), EffectType::Vzv1Object);
    EXPECT_EQ(vzv1Effect->engineType(), EngineType::Object);
    EXPECT_EQ(vzv1Effect->hash(), calculateHash(vzv1Path));
}
