#include "libcore/video/box/box.h"

#include "libcore/video/blur/i_blur.h"
#include "libcore/video/objects/object_list.h"
#include "tests/libcore/video/box/box_test_support.h"
#include "tests/support/child_process.h"
#include "tests/support/qt_messages.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"

#include <QSignalSpy>
#include <QStringList>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <string>
#include <vector>

VZ_USE_TEST_MAIN(gui_application);

namespace {

using box_test::TestCore;
using core::video::IObjectItem;
using core::video::box::Box;

TEST(BoxNaming, EmptyBecomesPresetAndTheSameNameChangesNothing)
{
    TestCore core;
    Box box(&core, false, false, nullptr, nullptr);
    QSignalSpy names(&box, &Box::nameChanged);
    struct Step
    {
        QString given;
        QString expected;
        int emitted;
    } const steps[] = {
        {QString(), QStringLiteral("Preset"), 1},
        {QStringLiteral("Preset"), QStringLiteral("Preset"), 1},
        {QStringLiteral("Studio"), QStringLiteral("Studio"), 2},
        {QStringLiteral("Studio"), QStringLiteral("Studio"), 2},
    };
    for (auto const& step : steps) {
        box.setName(step.given);
        EXPECT_EQ(box.name(), step.expected) << step.given.toStdString();
        EXPECT_EQ(names.count(), step.emitted) << step.given.toStdString();
    }
    EXPECT_EQ(names.first().at(0).toString(), QStringLiteral("Preset"));
}

TEST(BoxMuting, BoxMuteReachesEveryPlayerAndOnePlayerUnmutesTheBox)
{
    TestCore core;
    Box box(&core, false, false, nullptr, nullptr);
    box.createLayer();
    ASSERT_EQ(box.layerCount(), 2);
    QSignalSpy mutes(&box, &Box::muteModeChanged);

    box.mute();
    box.mute();
    EXPECT_TRUE(box.isMuted());
    EXPECT_EQ(mutes.count(), 1);
    auto const layers = box.layers();
    for (auto const& layer : layers)
        EXPECT_TRUE(layer->player()->isMuted());

    auto const added = box.createLayer();
    ASSERT_TRUE(added);
    EXPECT_TRUE(added->player()->isMuted()) << "a layer added to a muted box starts muted";

    layers.first()->player()->unmute();
    EXPECT_FALSE(box.isMuted());
    EXPECT_EQ(mutes.count(), 2);
    EXPECT_TRUE(layers.last()->player()->isMuted()) << "the other players keep their state";
}

TEST(BoxMuting, MutedBoxReadsSilence)
{
    TestCore core;
    Box box(&core, false, false, nullptr, nullptr);
    box.mute();
    std::vector<float> buffer(2 * 256, 0.5f);
    box.readAudio(buffer.data(), 256);
    for (float sample : buffer)
        ASSERT_EQ(sample, 0.0f);
}

TEST(BoxObjects, KindsAndTheGlobalBox)
{
    TestCore core;
    Box box(&core, false, false, nullptr, nullptr);
    Box global(&core, false, true, nullptr, nullptr);
    EXPECT_TRUE(global.isGlobalBox());
    EXPECT_FALSE(box.isGlobalBox());
    EXPECT_EQ(global.lowerThirdModel(), nullptr);
    EXPECT_EQ(global.createObjectItem(IObjectItem::Type::Title, true), nullptr);
    EXPECT_EQ(box.createObjectItem(IObjectItem::Type(0), true), nullptr);
    EXPECT_EQ(box.createObjectItem(IObjectItem::Type(9), true), nullptr);
    for (auto type : {IObjectItem::Type::Text, IObjectItem::Type::Time, IObjectItem::Type::EffectStack}) {
        QSharedPointer<IObjectItem> const object(box.createObjectItem(type, true));
        ASSERT_TRUE(object);
        EXPECT_EQ(object->type(), type);
    }
}

TEST(BoxObjects, CanPassLayerNeedsOneLayerInTheFreeMode)
{
    TestCore core;
    Box box(&core, false, false, nullptr, nullptr);
    // A clock that is not enabled lets the layer pass; without one nothing passes.
    box.objectList()->appendObject(QSharedPointer<IObjectItem>(box.createObjectItem(IObjectItem::Type::Time, true)));
    ASSERT_TRUE(box.objectList()->canPassObject());
    EXPECT_TRUE(box.canPassLayer());
    box.createLayer();
    EXPECT_FALSE(box.canPassLayer()) << "two layers";
    Box split(&core, false, false, nullptr, nullptr);
    split.objectList()->appendObject(
        QSharedPointer<IObjectItem>(split.createObjectItem(IObjectItem::Type::Time, true)));
    ASSERT_TRUE(split.setPipMode(core::video::pip::VerticallySplitted));
    EXPECT_FALSE(split.canPassLayer()) << "a split mode";
}

// The destruction trace is debug output, which the program shows only when asked to be verbose; nothing of it
// reaches standard error directly.
TEST(BoxTrace, DestructionIsADebugMessage)
{
    test_support::QtMessages const debug(QtDebugMsg);
    TestCore core;
    ::testing::internal::CaptureStderr();
    {
        Box box(&core, false, false, nullptr, nullptr);
    }
    std::string const standardError = ::testing::internal::GetCapturedStderr();
    QStringList const debugLines = debug.lines();

    EXPECT_EQ(standardError.find("Box::~Box"), std::string::npos) << standardError;
    EXPECT_EQ(debugLines.count(QStringLiteral("core::video::box::Box::~Box()")), 1)
        << debugLines.join('|').toStdString();
}

TEST(BoxRestart, NameMuteLayersObjectsAndBlurSurviveANewProcess)
{
    test_support::TempFolder home;
    QString const dataHome = QString::fromStdString(home.str());
    test_support::runChild("BoxChild.DISABLED_Write", dataHome);
    test_support::runChild("BoxChild.DISABLED_Read", dataHome);
}

QVector<QPair<QPointF, QPointF>> const kBoxBlur{{{0.1, 0.1}, {0.4, 0.3}}};

TEST(BoxChild, DISABLED_Write)
{
    TestCore core;
    Box box(&core, false, false, nullptr, nullptr);
    box.initFromRoot("box");
    box.setName(QStringLiteral("Interview"));
    box.createLayer();
    box.mute();
    box.objectList()->appendObject(QSharedPointer<IObjectItem>(box.createObjectItem(IObjectItem::Type::Time, true)));
    box.objectList()->appendObject(QSharedPointer<IObjectItem>(box.createObjectItem(IObjectItem::Type::Text, true)));
    box.blurInterface()->setVertices(kBoxBlur);
    box.blurInterface()->setVisible(true);
    ASSERT_TRUE(box.save(true));
}

TEST(BoxChild, DISABLED_Read)
{
    TestCore core;
    Box box(&core, false, false, nullptr, nullptr);
    box.initFromRoot("box");
    EXPECT_EQ(box.name(), QStringLiteral("Interview"));
    EXPECT_TRUE(box.isMuted());
    EXPECT_EQ(box.layerCount(), 2);
    auto const objects = box.objects();
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects[0]->type(), IObjectItem::Type::Time);
    EXPECT_EQ(objects[1]->type(), IObjectItem::Type::Text);
    EXPECT_EQ(box.blurInterface()->vertices(), kBoxBlur);
    EXPECT_TRUE(box.blurInterface()->isVisible());
}

} // namespace
