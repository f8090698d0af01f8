#include "tests/libcore/video/effects/vze_effects/vze_effect_fixtures.h"

#include "libcore/settings/types/effect_hash.h"
#include "libcore/video/effects/abstract_effect.h"
#include "libcore/video/effects/vze/instantiate.h"

#include <QFile>

#include <gtest/gtest.h>

#include <stdexcept>

namespace vze = core::video::effects::vze;
using core::video::effects::calculateHash;
using core::video::effects::EffectType;
using core::video::effects::EngineType;
using namespace vze_effect_fixtures;

namespace vze_instantiate_test {

// The header's kind picks the class; the effect carries the file's digest; only objects take the settings.
TEST(VzeInstantiate, BuildsTheEffectOfTheFileKind)
{
    Files files;
    auto const paths = files.make(
        {objectContainer({solidPng(320, 240, Qt::red)}), faceContainer("mask_type=8", solidPng(20, 10, Qt::red))});

    auto const fresh = vze::instantiate(paths[0], {});
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->type(), EffectType::VzeObject);
    EXPECT_EQ(fresh->engineType(), EngineType::Object);
    EXPECT_EQ(fresh->hash(), calculateHash(paths[0]));
    EXPECT_FALSE(fresh->hash().isZero());
    fresh->setRect({0.1, 0.2, 0.3, 0.1});

    auto const again = vze::instantiate(paths[0], fresh->saveSettings());
    EXPECT_EQ(again->rect(), QRectF(0.1, 0.2, 0.3, 0.1));

    auto const face = vze::instantiate(paths[1], fresh->saveSettings());
    ASSERT_TRUE(face);
    EXPECT_EQ(face->type(), EffectType::VzeFace);
    EXPECT_EQ(face->engineType(), EngineType::Face);
    EXPECT_EQ(face->hash(), calculateHash(paths[1]));
    EXPECT_TRUE(face->saveSettings().isEmpty());
    EXPECT_TRUE(face->rect().isEmpty());
}

TEST(VzeInstantiate, RefusalsCarryTheirTexts)
{
    Files files;
    QByteArray const picture = solidPng(20, 10, Qt::red);
    auto const paths = files.make({
        container(2, QJsonArray{file("properties", "mask_type=1"), file("a.png", picture)}),
        container(1, QJsonArray{file("a.png", picture)}),
        container(4, QJsonArray{file("a.png", picture)}),
        [&] {
            QJsonObject foreign = faceContainer("mask_type=1", picture);
            foreign["magic"] = "565a462d";
            return foreign;
        }(),
    });
    QString const text = files.folderPath() + "/text.vze";
    {
        QFile out(text);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("just some words\n");
    }
    struct Case
    {
        QString path;
        char const* error;
    };
    Case const cases[] = {
        {paths[0], "Unsupported vze effect type."},
        {paths[1], "Did not find effect images"},
        {paths[3], "Failed signature verification."},
        {text, "Corrupted file."},
        {files.folderPath() + "/absent.vze", "Did not open vze effect to read."},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        try {
            vze::instantiate(c.path, {});
            ADD_FAILURE() << "built";
        } catch (std::runtime_error const& error) {
            EXPECT_STREQ(error.what(), c.error);
        }
    }
    // A face file without its properties entry.
    EXPECT_THROW(vze::instantiate(paths[2], {}), std::out_of_range);
}

} // namespace vze_instantiate_test
