// Portrait matting in the whole engine root with the interface's application object, on each back-end stored before
// the root starts (a suite each, with its own X server): the blur power and edge adjustment kept in the settings
// store and found again by the next start; a user without model files, or with damaged ones, told so (the error,
// its text naming the files and their folder, the log line) and left with the background off in the facade and in
// the presets row's button; the background removal of a picture with the real engine and filter; and a layer
// removed while its engine is still being built.

#include "core/facade/effects.h"
#include "core/facade/layers.h"
#include "libcore/media/image_sample.h"
#include "libcore/misc/storage_location.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/pip/type.h"
#include "libcore/video/portrait_matting/effect.h"
#include "libcore/video/portrait_matting/remove_background_effect.h"
#include "libcore/video/portrait_matting/shared_engine_provider.h"
#include "libcore/video/portrait_matting/shared_engine_provider_initializer.h"
#include "tests/libcore/video/portrait_matting/program_fixture.h"
#include "tests/support/eventually.h"
#include "tests/support/log_capture.h"
#include "tests/support/pictures.h"
#include "tests/support/sqlite_cli.h"
#include "tests/support/test_main.h"
#include "tests/ui/interface_engine.h"
#include "tests/ui/legibility.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/tools/presets/layer_buttons.h"

#include <QDataStream>
#include <QDir>
#include <QHBoxLayout>
#include <QPalette>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>

// Five scenarios run against a real engine root, and the fixture does the setup they share. A
// scenario first installs a set of model files, then calls start() to bring the root up on the
// suite's back-end, and from there works through the facade, the layer's effect or the
// initializer. Engine results arrive through the event loop, so signal spies are attached before
// an engine is asked for, and the waits run events until a condition holds or 20 seconds pass.
// Whatever a scenario took from the root has to be let go before stopInterface(), which TearDown()
// calls in any case.
VZ_USE_TEST_MAIN(interface_application);

namespace matting_program_test {

using namespace matting_program;
using namespace core::video::portrait_matting;
using core::facade::BackgroundMode;
using LayerPtr = QSharedPointer<core::video::layer::ILayer>;

// The parameters expected in a layer's request while no engine was chosen. The removed-layer
// scenario uses them twice: to find the creation under way and to recognise the engine held at the
// end.
EngineParams const autoAuto{EngineType::Auto, ModelType::Auto};

// How the settings store keeps an integer value (a QVariant in a QDataStream), as sqlite3 prints it with hex().
QString storedHex(int value)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    // The version fixes the byte layout: four bytes of type number, one null flag, then the
    // integer in four bytes, big-endian. 61 is 0x3D and becomes 00000002 00 0000003D; 7 becomes
    // 00000002 00 00000007. Without it the stream would use the default layout of the Qt in use,
    // which need not match the stored bytes.
    stream.setVersion(QDataStream::Qt_5_15);
    stream << QVariant(value);
    // SQLite's hex() prints upper-case digits and the query compares the two texts exactly, hence
    // toUpper().
    return QString::fromLatin1(bytes.toHex().toUpper());
}

// It has no default constructor, so TEST_F cannot use it directly; the three structs below supply
// the back-end. The scenarios are members so that each suite can call the same body.
class MattingProgram : public ::testing::Test, protected test_support::InterfaceEngine
{
protected:
    explicit MattingProgram(BackEnd backEnd) : m_backEnd(backEnd) {}

    void TearDown() override
    {
        // The cards go first, because their buttons were built on core() and are still attached to
        // it. After withoutWeights() the list is already empty and stopInterface() runs a second
        // time.
        owners.clear();
        stopInterface();
    }

    // A start of the engine root on the test's profile, with the back-end stored first.
    void start()
    {
        // The back-end has to be in the store before startInterface(), since the root picks it up
        // while starting. The check below keeps a scenario from passing on a different back-end
        // than its suite names.
        storeRenderType(m_backEnd);
        startInterface();
        ASSERT_EQ(video()->renderType(), m_backEnd.type) << "the stored back-end was not taken";
    }

    // The first scene in the free layout with exactly one layer, playing nothing.
    core::video::box::IBox* freshScene() const
    {
        core::video::box::IBox* const scene = sceneAt(1);
        scene->setPipMode(core::video::pip::FreePip);
        // Layers are taken from the back, so the first one survives with its id. An empty scene
        // gets a new layer instead, and callers can use layers().front() without a check.
        while (scene->layers().size() > 1)
            scene->removeLayer(scene->layers().back());
        if (scene->layers().empty())
            scene->createLayer();
        settle();
        return scene;
    }

    int layerIdOf(core::video::box::IBox* scene, LayerPtr const& layer) const
    {
        // The facade's list of ids is read at the layer's position in the scene, so both must keep
        // the same order. A layer that is not in the scene has index -1, for which value() returns
        // 0; real ids are above 0.
        return core()->layers().order(scene->id()).value(scene->layers().indexOf(layer), 0);
    }

    SharedEngineProviderInitializer* initializer() const { return video()->portraitMattingProviderInitializer(); }
    SharedEngineProvider* provider() const
    {
        // The cast gives access to isWaitingEngine() and engineParams(), which the scenarios read.
        // It yields null if the root uses another kind of provider.
        return dynamic_cast<SharedEngineProvider*>(video()->portraitMattingEngineProvider());
    }

    // The presets row's virtual-background button of the layer, hovered so that it shows when off, on a card of
    // the row's colour.
    ui::tools::presets::VirtualBackgroundButton* rowButton(int layerId)
    {
        // The layout makes the button a child of this widget, and the widget ends up in owners.
        // The returned pointer is therefore valid only until owners.clear().
        auto owner = std::make_unique<QWidget>();
        owner->setGeometry(120, 120, 60, 48);
        owner->setAutoFillBackground(true);
        auto* const layout = new QHBoxLayout(owner.get());
        layout->setContentsMargins(8, 4, 8, 4);
        auto* const button = new ui::tools::presets::VirtualBackgroundButton(core());
        layout->addWidget(button);
        button->setLayer(layerId);
        button->setLayerHovered(true);
        owner->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(owner.get()));
        owners.push_back(std::move(owner));
        settle();
        return button;
    }

    // The button's card in both themes.
    void keepRow(QString const& state)
    {
        // Works on the card added last, so rowButton() has to come first. The file name joins
        // back-end, state and theme, which keeps the pictures of the three suites apart.
        for (auto const& theme : test_support::standardThemes()) {
            application->themeManager()->load(ui::common::theme::standardThemePath(theme.theme));
            settle();
            QWidget& card = *owners.back();
            QPalette palette = card.palette();
            // The card's colour does not follow the theme by itself, so it is set again after each
            // load. It becomes visible through the auto-filled background set in rowButton().
            palette.setColor(QPalette::Window, application->themeManager()->currentTheme()->backgroundLight());
            card.setPalette(palette);
            // The button glides between its states for a few hundred milliseconds.
            settle(800);
            test_support::keepPicture(test_support::widgetPicture(card),
                                      QStringLiteral("matting_row_%1_%2_%3")
                                          .arg(QLatin1String(m_backEnd.name), state, QLatin1String(theme.name)));
        }
    }

    void powersPersist();
    void withoutWeights();
    void damagedWeights();
    void removalOfAPicture();
    void layerRemovedWhileTheEngineIsBuilt();

    BackEnd const m_backEnd;
    std::vector<std::unique_ptr<QWidget>> owners;
};

// Two starts on one profile: the first writes the powers, the database is read while nothing runs,
// and the second start has to bring the same values back. No engine is needed for this.
void MattingProgram::powersPersist()
{
    matting_engine_fixture::installWeights(QString());
    start();
    core::video::box::IBox* scene = freshScene();
    LayerPtr layer = scene->layers().front();
    Effect* effect = layer->portraitMattingEffect();
    ASSERT_NE(effect, nullptr);
    int const blur = 61;
    int const edge = 7;
    // If a value were already the current one, finding it later would not show that the setter's
    // value was stored.
    ASSERT_NE(effect->blurPower(), blur);
    ASSERT_NE(effect->alphaDilationPower(), edge);
    effect->setBlurPower(blur);
    effect->setAlphaDilationPower(edge);
    int const sceneId = scene->id();
    // The test's own reference would keep the layer alive past the root. The scene and effect
    // pointers are dead after the stop as well, so only the scene's id is carried over to the next
    // start.
    layer.reset();
    stopInterface();

    QString const file = core::misc::settingsPath();
    for (auto const& [name, value] :
         {std::pair{QStringLiteral("blur_power"), blur}, std::pair{QStringLiteral("alpha_dilation_power"), edge}}) {
        // Name and exact bytes are matched together: for the blur power, exactly one row must hold
        // the bytes of 61. None means it was not written, two that it was written in more than one
        // place.
        EXPECT_EQ(test_support::sqliteQuery(
                      file, QStringLiteral("SELECT count(*) FROM value WHERE name = '%1' AND hex(data) = '%2';")
                                .arg(name, storedHex(value))),
                  QStringLiteral("1"))
            << name.toStdString() << " = " << value << " once in the store";
    }

    start();
    scene = collection()->boxByID(sceneId);
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(scene->layers().size(), 1);
    effect = scene->layers().front()->portraitMattingEffect();
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->blurPower(), blur);
    EXPECT_EQ(effect->alphaDilationPower(), edge);
}

void MattingProgram::withoutWeights()
{
    matting_engine_fixture::installWeights(QString());
    // Native separators, because both the message for the user and the log line are searched for
    // the folder as plain text.
    QString const folder = QDir::toNativeSeparators(core::misc::mattingWeightsFolder());
    // The recording spans the whole run, from start to stop, so a second log line at shutdown
    // would be counted too. An ASSERT that fails inside leaves only the lambda, and the lines are
    // still counted afterwards.
    std::vector<test_support::LogRecord> const records = test_support::recordsLoggedBy([&] {
        start();
        core::video::box::IBox* const scene = freshScene();
        LayerPtr layer = scene->layers().front();
        int const layerId = layerIdOf(scene, layer);
        ASSERT_GT(layerId, 0);
        QSignalSpy finished(initializer(), &SharedEngineProviderInitializer::initializationFinished);
        QSignalSpy failed(layer->portraitMattingEffect(), &Effect::initializationFailed);
        auto* const button = rowButton(layerId);
        keepRow(QStringLiteral("before"));

        core::facade::Effects& effects = core()->effects();
        ASSERT_TRUE(effects.setVirtualBackgroundMode(layerId, BackgroundMode::Blur));
        ASSERT_TRUE(effects.setVirtualBackgroundImageBlurred(layerId, true));
        // Refused at once, before any engine is made: the components are missing, and the switch tells the user.
        core::facade::BackgroundChange const change = effects.setVirtualBackgroundEnabled(layerId, true);
        EXPECT_TRUE(change.componentsMissing()) << change.result;
        settle();
        // Both spies stay empty because the refusal comes from the switch itself. No creation was
        // begun, so there is none to finish or to fail.
        EXPECT_TRUE(finished.isEmpty());
        EXPECT_TRUE(failed.isEmpty());
        QString const text = initializer()->missingComponentsText();
        for (QString const& part : {folder, QStringLiteral("matting_weights_256_144")})
            EXPECT_TRUE(text.contains(part)) << text.toStdString() << " names " << part.toStdString();
        EXPECT_FALSE(layer->portraitMattingEffect()->isEnabled());
        core::facade::VirtualBackgroundState const state = effects.virtualBackground(layerId);
        EXPECT_TRUE(state.valid);
        EXPECT_FALSE(state.enabled);
        EXPECT_EQ(button->iconButton()->activatedStateId(), 0) << "the row's button stays off";
        keepRow(QStringLiteral("after"));
        // The layer goes with its scenes, before the root's back-end.
        owners.clear();
        failed.clear();
        layer.reset();
        stopInterface();
    });
    int lines = 0;
    for (auto const& record : records) {
        if (record.text.find("Portrait matting") == std::string::npos)
            continue;
        ++lines;
        EXPECT_NE(record.text.find(folder.toStdString()), std::string::npos) << record.text;
    }
    EXPECT_EQ(lines, 1) << "the refusal is logged once, naming the folder";
}

// Here the files exist, so switching on succeeds and the trouble shows only when the engine is
// created. The background is on for a while and then goes off by itself.
void MattingProgram::damagedWeights()
{
    matting_engine_fixture::installWeights(QStringLiteral("damaged"));
    start();
    core::video::box::IBox* const scene = freshScene();
    LayerPtr const layer = scene->layers().front();
    int const layerId = layerIdOf(scene, layer);
    QSignalSpy finished(initializer(), &SharedEngineProviderInitializer::initializationFinished);
    core::facade::Effects& effects = core()->effects();
    ASSERT_TRUE(effects.setVirtualBackgroundMode(layerId, BackgroundMode::Blur));
    ASSERT_TRUE(effects.setVirtualBackgroundImageBlurred(layerId, true));
    ASSERT_TRUE(effects.setVirtualBackgroundEnabled(layerId, true));
    // Both conditions are awaited together, so the test does not depend on whether the signal or
    // the switching off comes first.
    ASSERT_TRUE(test_support::eventuallyRunningEvents(
        [&] { return !finished.isEmpty() && !effects.virtualBackground(layerId).enabled; }, 20000));
    EXPECT_EQ(finished.at(0).at(1).value<Error>(), Error::CreationFailed);
    EXPECT_FALSE(initializer()->lastErrorText().isEmpty());
}

// A picture whose figure is found: transparent outside it, opaque and as it was inside.
void MattingProgram::removalOfAPicture()
{
    matting_engine_fixture::installWeights(QStringLiteral("threshold"));
    start();
    core::video::render::IContext* const context = video()->uiContext();
    ASSERT_NE(context, nullptr);
    context->makeCurrent();
    QImage const original = matting_engine_fixture::redFigure(QSize(320, 180));
    // Attached before the first apply(), because that call is what asks for the engine and a spy
    // records only what is emitted after it.
    QSignalSpy finished(initializer(), &SharedEngineProviderInitializer::initializationFinished);
    RemoveBackgroundEffect effect(video(), context);
    auto const frame = std::make_shared<core::media::ImageSample>(original);
    QImage image = original;
    effect.apply(frame, frame->rect(), image);
    EXPECT_EQ(image, original) << "no engine yet";
    EXPECT_TRUE(finished.isEmpty()) << "the engine came at once";

    QRectF const figure = matting_engine_fixture::figure;
    // The figure is given in fractions of the picture, so x is scaled by 320 and y by 180. This
    // rectangle is 0.08 smaller on each side and the next one 0.08 larger, about 25 pixels across
    // and 14 down. A left edge at 0.30 would give 121 inside and 70 around. Pixels between the two
    // are not judged, as the matte may be soft there.
    QRect const inside(int((figure.x() + 0.08) * 320), int((figure.y() + 0.08) * 180),
                       int((figure.width() - 0.16) * 320), int((figure.height() - 0.16) * 180));
    QRect const around(int((figure.x() - 0.08) * 320), int((figure.y() - 0.08) * 180),
                       int((figure.width() + 0.16) * 320), int((figure.height() + 0.16) * 180));
    QString seen;
    auto const removed = [&](QImage const& result) {
        QImage const argb = result.convertToFormat(QImage::Format_ARGB32);
        int outsideLeft = 0, insideWrong = 0;
        // Every second pixel in both directions is enough: 160 by 90 samples. Inside, alpha must
        // be exactly 255 and the colour may be off by 2, which leaves room for rounding.
        for (int y = 0; y < argb.height(); y += 2) {
            for (int x = 0; x < argb.width(); x += 2) {
                QRgb const p = argb.pixel(x, y);
                if (inside.contains(x, y))
                    insideWrong += qAlpha(p) != 255 || channelDistance(p, original.pixel(x, y)) > 2;
                else if (!around.contains(x, y))
                    outsideLeft += qAlpha(p) != 0;
            }
        }
        seen = QStringLiteral("%1 pixels outside not transparent, %2 inside not as they were")
                   .arg(outsideLeft)
                   .arg(insideWrong);
        return outsideLeft == 0 && insideWrong == 0;
    };
    bool const done = test_support::eventuallyRunningEvents(
        [&] {
            // apply() changes the image in place, so each attempt begins with a fresh copy.
            // Comparing with the original first skips the pixel check while the engine is still
            // missing, and seen then stays empty.
            image = original;
            effect.apply(frame, frame->rect(), image);
            return image != original && removed(image);
        },
        20000);
    test_support::keepPicture(image.convertToFormat(QImage::Format_ARGB32),
                              QStringLiteral("matting_removal_%1").arg(QLatin1String(m_backEnd.name)));
    EXPECT_TRUE(done) << seen.toStdString();
    // However often apply() was called while waiting, one creation must have served them all.
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(finished.at(0).at(1).value<Error>(), Error::NoError);
}

void MattingProgram::layerRemovedWhileTheEngineIsBuilt()
{
    matting_engine_fixture::installWeights(QStringLiteral("threshold"));
    start();
    core::video::box::IBox* const scene = freshScene();
    int const kept = layerIdOf(scene, scene->layers().front());
    int const removed = core()->layers().addLayer(scene->id());
    ASSERT_GT(removed, 0);
    // A weak reference, so that the test can watch the layer go without keeping it alive itself.
    QWeakPointer<core::video::layer::ILayer> const gone = scene->layers().back().toWeakRef();
    QSignalSpy finished(initializer(), &SharedEngineProviderInitializer::initializationFinished);
    core::facade::Effects& effects = core()->effects();
    ASSERT_TRUE(effects.setVirtualBackgroundMode(removed, BackgroundMode::Blur));
    ASSERT_TRUE(effects.setVirtualBackgroundImageBlurred(removed, true));
    ASSERT_TRUE(effects.setVirtualBackgroundEnabled(removed, true));
    // Without this check the layer might be removed after the engine was finished, and the
    // scenario would no longer cover the case it is for.
    ASSERT_TRUE(initializer()->isInitializing(autoAuto)) << "the creation is under way";
    ASSERT_TRUE(core()->layers().removeLayer(removed));
    ASSERT_TRUE(test_support::eventuallyRunningEvents(
        [&] {
            settle();
            return !finished.isEmpty() && gone.isNull();
        },
        20000))
        << "the creation ends and the layer goes";
    settle();
    // Removing the layer does not cancel the creation: it still ends without an error, and the
    // engine is then dropped because nobody wants it.
    EXPECT_EQ(finished.at(0).at(1).value<Error>(), Error::NoError);
    EXPECT_FALSE(effects.virtualBackground(removed).valid);
    EXPECT_FALSE(initializer()->initializingParams().isValid());
    EXPECT_FALSE(provider()->isWaitingEngine());
    EXPECT_FALSE(provider()->engineParams().isValid()) << "nobody holds the engine the layer asked for";

    // The layer left behind blurs its background with a new engine.
    ASSERT_TRUE(effects.setVirtualBackgroundMode(kept, BackgroundMode::Blur));
    ASSERT_TRUE(effects.setVirtualBackgroundImageBlurred(kept, true));
    ASSERT_TRUE(effects.setVirtualBackgroundEnabled(kept, true));
    Effect* const effect = scene->layers().front()->portraitMattingEffect();
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return effect->isReady(); }, 20000));
    // The spy still holds the first creation, so a count of 2 shows that an engine was built anew
    // for the remaining layer.
    EXPECT_EQ(finished.size(), 2);
    EXPECT_EQ(provider()->engineParams(), autoAuto);
}

// Each back-end has its own struct because the suite takes its name from it, which lets the suites
// run separately.
struct MattingProgramSoftware : MattingProgram
{
    MattingProgramSoftware() : MattingProgram(software) {}
};
struct MattingProgramOpenGL : MattingProgram
{
    MattingProgramOpenGL() : MattingProgram(openGL) {}
};
struct MattingProgramVulkan : MattingProgram
{
    MattingProgramVulkan() : MattingProgram(vulkan) {}
};

// The bodies only forward to the fixture. A new scenario needs a test in each of the three suites,
// or it goes unchecked on the back-ends left out.
TEST_F(MattingProgramSoftware, TheBlurPowerAndEdgeAdjustmentAreStoredAndFoundAgain)
{
    powersPersist();
}
TEST_F(MattingProgramSoftware, WithoutModelFilesTheBackgroundStaysOffAndTheFolderIsLogged)
{
    withoutWeights();
}
TEST_F(MattingProgramSoftware, DamagedModelFilesAreAFailedCreation)
{
    damagedWeights();
}
TEST_F(MattingProgramSoftware, ThePictureLosesItsBackgroundOnceTheEngineArrives)
{
    removalOfAPicture();
}
TEST_F(MattingProgramSoftware, ALayerRemovedWhileItsEngineIsBuiltLeavesNothing)
{
    layerRemovedWhileTheEngineIsBuilt();
}

TEST_F(MattingProgramOpenGL, TheBlurPowerAndEdgeAdjustmentAreStoredAndFoundAgain)
{
    powersPersist();
}
TEST_F(MattingProgramOpenGL, WithoutModelFilesTheBackgroundStaysOffAndTheFolderIsLogged)
{
    withoutWeights();
}
TEST_F(MattingProgramOpenGL, DamagedModelFilesAreAFailedCreation)
{
    damagedWeights();
}
TEST_F(MattingProgramOpenGL, ThePictureLosesItsBackgroundOnceTheEngineArrives)
{
    removalOfAPicture();
}
TEST_F(MattingProgramOpenGL, ALayerRemovedWhileItsEngineIsBuiltLeavesNothing)
{
    layerRemovedWhileTheEngineIsBuilt();
}

TEST_F(MattingProgramVulkan, TheBlurPowerAndEdgeAdjustmentAreStoredAndFoundAgain)
{
    powersPersist();
}
TEST_F(MattingProgramVulkan, WithoutModelFilesTheBackgroundStaysOffAndTheFolderIsLogged)
{
    withoutWeights();
}
TEST_F(MattingProgramVulkan, DamagedModelFilesAreAFailedCreation)
{
    damagedWeights();
}
TEST_F(MattingProgramVulkan, ThePictureLosesItsBackgroundOnceTheEngineArrives)
{
    removalOfAPicture();
}
TEST_F(MattingProgramVulkan, ALayerRemovedWhileItsEngineIsBuiltLeavesNothing)
{
    layerRemovedWhileTheEngineIsBuilt();
}

} // namespace matting_program_test
