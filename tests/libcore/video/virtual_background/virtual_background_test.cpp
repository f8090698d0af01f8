/*
 * Drives a VirtualBackground together with the two separators it switches, Chromakey and Effect,
 * and checks what its setters, enable, disable, load and save do to them and to the settings
 * database. A case usually builds a fresh layer, configures it and reads the outcome from the
 * getters, the separators' enabled flags or the stored values. Storage checks go by object ID, so
 * the object must be in the settings before its ID is used for a lookup. Picture and sound cases
 * look instead at the sample held by the chroma key, or at a buffer passed through readAudio. The
 * failure report of the matting effect arrives through the event queue, so it takes effect only in
 * cases that run events.
 */
#include "libcore/video/virtual_background/virtual_background.h"

#include "libcore/data_storing/app_settings_object.h"
#include "libcore/misc/storage_location.h"
#include "libcore/video/chromakey/chromakey.h"
#include "libcore/video/portrait_matting/effect.h"
#include "libcore/video/virtual_background/instance_register.h"
#include "libcore/video/virtual_background/video_source.h"
#include "tests/libcore/video/virtual_background/background_source/video_source_fixtures.h"
#include "tests/support/eventually.h"
#include "tests/support/neutral_core.h"
#include "tests/support/sqlite_cli.h"
#include "tests/support/stored_values.h"
#include "tests/support/test_main.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QProcess>
#include <QResource>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace virtual_background_test {

using core::AppSettingsObject;
using core::video::chromakey::Chromakey;
using core::video::portrait_matting::Effect;
using core::video::portrait_matting::IEffect;
using core::video::virtual_background::Mode;
using core::video::virtual_background::VirtualBackground;
using test_support::StoredVariants;

// The key texts are spelled out here instead of being taken from the code under test, so renaming
// a stored key, which would cut existing settings off, fails the tests. The one for the picture
// blur has no virtual_background_ prefix.
QString const useChromakeyKey = QStringLiteral("virtual_background_use_chromakey");
QString const modeKey = QStringLiteral("virtual_background_mode");
QString const pathKey = QStringLiteral("virtual_background_bg_image_filepath");
QString const blurredKey = QStringLiteral("background_image_blurred");
QString const enabledKey = QStringLiteral("virtual_background_enabled");

// Counts rows of any name for the object by querying the settings file directly, so an unexpected
// extra value shows up as well as a lacking one.
int storedValueCount(int objectId)
{
    return test_support::sqliteQuery(core::misc::settingsPath(),
                                     QStringLiteral("SELECT count(*) FROM value WHERE object_id = %1;").arg(objectId))
        .toInt();
}

// A queued call may post another one, which a later round picks up; hence more than one round.
// processEvents returns when nothing is pending, so this does not wait for work still going on in
// another thread.
void deliverQueuedCalls()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// What a layer holds: its two separators and the virtual background over them.
struct Layer
{
    Chromakey chromakey{nullptr};
    Effect effect{nullptr};
    // Must stay last: it takes the addresses of the two separators. Members are built in order and
    // destroyed in reverse, so the background goes first, while both pointers are still good. The
    // null first argument is the video core.
    VirtualBackground background{nullptr, &chromakey, &effect};
};

TEST(VirtualBackgroundState, ANewBackgroundIsOffBlurringWithABlurredPicture)
{
    Layer layer;
    EXPECT_FALSE(layer.background.isEnabled());
    EXPECT_EQ(layer.background.mode(), Mode::Blur);
    EXPECT_FALSE(layer.background.isUseChromakey());
    EXPECT_TRUE(layer.background.background().isEmpty());
    // The flag starts as true, so enabling a new background in its Blur mode starts the effect.
    // Loading an object without values gives false instead.
    EXPECT_TRUE(layer.background.isBackgroundImageBlurred());
    EXPECT_FALSE(layer.chromakey.isEnabled());
    EXPECT_FALSE(layer.effect.isEnabled());
}

// A video core with the register the program's observers watch.
class CoreWithRegister : public test_support::NeutralCore
{
public:
    std::shared_ptr<core::video::virtual_background::InstanceRegister>
    virtualBackgroundInstanceRegister() const override
    {
        // Hands out the same register at every call, so spies connected to the member see what a
        // background does through the core.
        return instances;
    }

    std::shared_ptr<core::video::virtual_background::InstanceRegister> const instances =
        std::make_shared<core::video::virtual_background::InstanceRegister>();
};

// Each layer's virtual background stands in the video core's register while it lives; without a core there is
// none to stand in.
TEST(VirtualBackgroundState, StandsInTheRegisterWhileItLives)
{
    using core::video::virtual_background::IVirtualBackground;
    // The core and the spies are made outside the inner scope: the spies must exist before the
    // background's constructor registers it, and the register must still be there when its
    // destructor takes it out.
    CoreWithRegister core;
    QSignalSpy registered(core.instances.get(), &core::video::virtual_background::InstanceRegister::instanceRegistered);
    QSignalSpy unregistered(core.instances.get(),
                            &core::video::virtual_background::InstanceRegister::instanceUnregistered);
    {
        Chromakey chromakey{nullptr};
        Effect effect{nullptr};
        VirtualBackground background{&core, &chromakey, &effect};
        EXPECT_EQ(core.instances->vbInstances(), std::vector<IVirtualBackground*>{&background});
        // The layer without a core adds no entry, so the size stays 1, and the signal counts below
        // stay at one each.
        Layer withoutCore;
        EXPECT_EQ(core.instances->vbInstances().size(), 1u);
    }
    EXPECT_TRUE(core.instances->vbInstances().empty());
    EXPECT_EQ(registered.count(), 1);
    EXPECT_EQ(unregistered.count(), 1);
}

// The chroma key runs for Replace with colour keying, the effect in Remove mode for Replace
// without it, and the effect in Blur mode for Blur with the blurred flag. The colour keying flag
// has no say in Blur mode, and the blurred flag does not affect the choice in Replace mode. Blur
// with the flag off runs neither separator.
TEST(VirtualBackgroundRouting, EachConfigurationRunsItsSeparator)
{
    struct Case
    {
        Mode mode;
        bool useChromakey;
        bool blurred;
        bool chromakey;
        bool effect;
        IEffect::FilterMode effectMode;
    };
    // In rows where the effect is off the last column is only a filler; it is compared when the
    // effect is expected to run.
    Case const cases[] = {
        {Mode::Replace, true, true, true, false, IEffect::Blur},
        {Mode::Replace, true, false, true, false, IEffect::Blur},
        {Mode::Replace, false, true, false, true, IEffect::Remove},
        {Mode::Replace, false, false, false, true, IEffect::Remove},
        {Mode::Blur, false, true, false, true, IEffect::Blur},
        {Mode::Blur, true, true, false, true, IEffect::Blur},
        {Mode::Blur, false, false, false, false, IEffect::Blur},
        {Mode::Blur, true, false, false, false, IEffect::Blur},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << int(c.mode) << ", chroma key " << c.useChromakey << ", blurred "
                                        << c.blurred);
        // Configured first and enabled after, and the other way round.
        for (bool const enableFirst : {false, true}) {
            // A fresh layer for each order keeps the runs apart. Enabled first, the layer passes
            // through other configurations on its way: for Replace with colour keying it starts
            // with the effect blurring, setMode turns that to removing, and setUseChromakey hands
            // over to the chroma key. The end state has to match the one reached by configuring
            // first.
            Layer layer;
            if (enableFirst)
                layer.background.enable();
            layer.background.setMode(c.mode);
            layer.background.setUseChromakey(c.useChromakey);
            layer.background.setBackgroundImageBlurred(c.blurred);
            if (!enableFirst) {
                // Configuring a disabled background must not start a separator; the settings take
                // hold at enable.
                EXPECT_FALSE(layer.chromakey.isEnabled());
                EXPECT_FALSE(layer.effect.isEnabled());
                layer.background.enable();
            }
            // Checked before any events run. The failure of the engine-less effect is still queued
            // at this point; once delivered, it would switch the background off and the effect
            // with it.
            EXPECT_EQ(layer.chromakey.isEnabled(), c.chromakey) << "enabled first " << enableFirst;
            EXPECT_EQ(layer.effect.isEnabled(), c.effect) << "enabled first " << enableFirst;
            if (c.effect) {
                EXPECT_EQ(layer.effect.mode(), c.effectMode);
            }

            layer.background.disable();
            EXPECT_FALSE(layer.chromakey.isEnabled());
            EXPECT_FALSE(layer.effect.isEnabled());
        }
    }
}

TEST(VirtualBackgroundRouting, TogglingThePictureBlurInBlurModeSwitchesOnlyTheEffect)
{
    Layer layer;
    layer.background.setBackgroundImageBlurred(false);
    layer.background.enable();
    // The starting point of the case: enabled, yet with nothing to run, because the picture blur
    // is off in Blur mode.
    ASSERT_FALSE(layer.effect.isEnabled());
    layer.background.setBackgroundImageBlurred(true);
    EXPECT_TRUE(layer.effect.isEnabled());
    EXPECT_EQ(layer.effect.mode(), IEffect::Blur);
    layer.background.setBackgroundImageBlurred(false);
    EXPECT_FALSE(layer.effect.isEnabled());
    // Being enabled is a state of its own and is not derived from whether a separator runs.
    EXPECT_TRUE(layer.background.isEnabled());
}

TEST(VirtualBackgroundRouting, ColourKeyingInReplaceModeTakesOverFromTheEffect)
{
    Layer layer;
    layer.background.setMode(Mode::Replace);
    layer.background.enable();
    ASSERT_TRUE(layer.effect.isEnabled());
    EXPECT_EQ(layer.effect.mode(), IEffect::Remove) << "an empty path: the background is transparent";
    // The spy starts after enable, so it counts only the handover: the chroma key is switched on
    // once, without going on and off in between.
    QSignalSpy chromakeyOn(&layer.chromakey, &Chromakey::enabledChanged);
    layer.background.setUseChromakey(true);
    EXPECT_TRUE(layer.chromakey.isEnabled());
    EXPECT_FALSE(layer.effect.isEnabled());
    EXPECT_EQ(chromakeyOn.count(), 1);
    layer.background.setUseChromakey(false);
    EXPECT_FALSE(layer.chromakey.isEnabled());
    EXPECT_TRUE(layer.effect.isEnabled());
}

TEST(VirtualBackgroundRouting, AFailedMattingEngineSwitchesTheBackgroundOffOnlyWhereTheEffectSeparates)
{
    struct Case
    {
        Mode mode;
        bool useChromakey;
        bool blurred;
        bool staysEnabled;
    };
    // The first two rows depend on the effect, so its failure disables the background. The third
    // separates by colour and the fourth runs no separator, so a failure there changes nothing.
    Case const cases[] = {
        {Mode::Blur, false, true, false},
        {Mode::Replace, false, false, false},
        {Mode::Replace, true, true, true},
        {Mode::Blur, false, false, true},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << int(c.mode) << ", chroma key " << c.useChromakey << ", blurred "
                                        << c.blurred);
        Layer layer;
        // Puts the object into the settings, so that the setters and enable write their values and
        // the stored enabled flag can be read back below.
        layer.background.initIntoSettings();
        layer.background.setMode(c.mode);
        layer.background.setUseChromakey(c.useChromakey);
        layer.background.setBackgroundImageBlurred(c.blurred);
        layer.background.enable();
        // The engine-less effect answers its own request with a failure; the rows without the effect get the
        // report from outside.
        if (!layer.effect.isEnabled())
            emit layer.effect.initializationFailed();
        // Without this the failure would not have reached the background, and the first two rows
        // would still be enabled.
        deliverQueuedCalls();
        EXPECT_EQ(layer.background.isEnabled(), c.staysEnabled);
        // Switching off after a failure is also written to the settings, so the next load finds
        // the background disabled.
        EXPECT_EQ(StoredVariants(layer.background.ID()).stored(enabledKey), QVariant(c.staysEnabled));
        // Holds for all four rows: the effect either did not run or went off together with the
        // background.
        EXPECT_FALSE(layer.effect.isEnabled());
        EXPECT_EQ(layer.chromakey.isEnabled(), c.staysEnabled && c.useChromakey && c.mode == Mode::Replace);
    }
}

TEST(VirtualBackgroundState, SettersWriteAndSignalOnlyChanges)
{
    Layer layer;
    layer.background.initIntoSettings();
    int const id = layer.background.ID();
    QSignalSpy path(&layer.background, &VirtualBackground::backgroundChanged);
    QSignalSpy mode(&layer.background, &VirtualBackground::modeChanged);
    QSignalSpy useChromakey(&layer.background, &VirtualBackground::useChromakeyChanged);
    QSignalSpy blurred(&layer.background, &VirtualBackground::backgroundImageBlurredChanged);
    QSignalSpy enabled(&layer.background, &VirtualBackground::enabledChanged);

    // These values equal the defaults of a new object. Each setter returns 0, as for a real
    // change, but writes no row and sends no signal.
    EXPECT_EQ(layer.background.setBackground(QString()), 0);
    EXPECT_EQ(layer.background.setMode(Mode::Blur), 0);
    EXPECT_EQ(layer.background.setUseChromakey(false), 0);
    EXPECT_EQ(layer.background.setBackgroundImageBlurred(true), 0);
    layer.background.disable();
    EXPECT_EQ(storedValueCount(id), 0);
    // Counts cannot be negative, so a sum of zero means that each of the five signals stayed
    // silent.
    EXPECT_EQ(path.count() + mode.count() + useChromakey.count() + blurred.count() + enabled.count(), 0);

    EXPECT_EQ(layer.background.setBackground(QStringLiteral("/backgrounds/beach.png")), 0);
    EXPECT_EQ(layer.background.setBackground(QStringLiteral("/backgrounds/beach.png")), 0);
    EXPECT_EQ(path.count(), 1);
    EXPECT_EQ(layer.background.background(), "/backgrounds/beach.png");
    EXPECT_EQ(layer.background.setMode(Mode::Replace), 0);
    EXPECT_EQ(layer.background.setUseChromakey(true), 0);
    EXPECT_EQ(layer.background.setBackgroundImageBlurred(false), 0);
    EXPECT_EQ(layer.background.enable(), 0);
    EXPECT_EQ(layer.background.enable(), 0);
    // One signal each for mode, colour keying, blur and enabling; the second enable adds none. The
    // path signal was counted on its own above.
    EXPECT_EQ(mode.count() + useChromakey.count() + blurred.count() + enabled.count(), 4);

    StoredVariants const stored(id);
    EXPECT_EQ(stored.stored(pathKey), QVariant(QStringLiteral("/backgrounds/beach.png")));
    // The mode is stored as a text, not as its number, so stored settings do not depend on the
    // order of the enumeration.
    EXPECT_EQ(stored.stored(modeKey), QVariant(QStringLiteral("virtual_background_mode_replace")));
    EXPECT_EQ(stored.stored(useChromakeyKey), QVariant(true));
    EXPECT_EQ(stored.stored(blurredKey), QVariant(false));
    EXPECT_EQ(stored.stored(enabledKey), QVariant(true));

    // A mode outside the enumeration is stored as an empty text.
    layer.background.setMode(static_cast<Mode>(2));
    EXPECT_EQ(StoredVariants(id).stored(modeKey), QVariant(QString()));
}

// An enabled replacement by a movie plays it without its sound, through whichever separator is in use; a disabled
// one holds no source and leaves the layer's sound alone.
TEST(VirtualBackgroundState, TheBackgroundMovieIsHeardAsSilenceOnlyWhileEnabled)
{
    struct Case
    {
        bool enabled;
        bool useChromakey;
        float heard;
    };
    // The disabled row expects the buffer to keep its starting value, the enabled ones expect
    // zeros with either separator.
    Case const cases[] = {{false, false, 0.25f}, {true, false, 0.0f}, {true, true, 0.0f}};
    for (auto const& c : cases) {
        SCOPED_TRACE(testing::Message() << "enabled " << c.enabled << ", chroma key " << c.useChromakey);
        Layer layer;
        layer.background.setMode(Mode::Replace);
        layer.background.setBackground(QStringLiteral("/backgrounds/waves.mp4"));
        layer.background.setUseChromakey(c.useChromakey);
        if (c.enabled)
            layer.background.enable();
        // Two floats for each of the 882 frames passed to readAudio. The starting value 0.25
        // differs from silence, so an untouched buffer can be told from a cleared one, and it is
        // exact in binary, so comparing with == is sound.
        std::vector<float> buffer(2 * 882, 0.25f);
        layer.background.readAudio(buffer.data(), 882);
        EXPECT_EQ(buffer, std::vector<float>(2 * 882, c.heard));
    }
}

// What a layer holds, with a video core whose context makes the background's pictures.
struct LayerWithPictures
{
    // Comes first because the chroma key and the background take its address; it is therefore also
    // destroyed last.
    video_source_fixtures::SoftwareCore core;
    Chromakey chromakey{&core};
    Effect effect{nullptr};
    VirtualBackground background{&core, &chromakey, &effect};
};

// The picture the chroma key would paint behind the keyed frame; null without a source or picture.
QImage backgroundPicture(Chromakey const& chromakey)
{
    return video_source_fixtures::pictureOf(chromakey.currentBackgroundSample());
}

// A background source exists only while enabled in the Replace mode with a file chosen, and the chroma key gets it
// whichever separator runs (both share it).
TEST(VirtualBackgroundSource, OnlyAnEnabledReplacementWithAFileHasASource)
{
    test_support::TempFolder folder;
    QString const picture = video_source_fixtures::makePattern(folder, "pattern.png", 64, 48);
    struct Case
    {
        bool enabled;
        Mode mode;
        bool withFile;
        bool useChromakey;
        bool source;
    };
    // The first two rows differ only in colour keying and both have a source. Each other row lacks
    // exactly one condition: the file, the Replace mode or being enabled.
    Case const cases[] = {
        {true, Mode::Replace, true, true, true},   {true, Mode::Replace, true, false, true},
        {true, Mode::Replace, false, true, false}, {true, Mode::Blur, true, true, false},
        {false, Mode::Replace, true, true, false},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(testing::Message() << "enabled " << c.enabled << ", mode " << int(c.mode) << ", file "
                                        << c.withFile << ", chroma key " << c.useChromakey);
        LayerWithPictures layer;
        layer.background.setBackgroundImageBlurred(false);
        layer.background.setUseChromakey(c.useChromakey);
        layer.background.setMode(c.mode);
        if (c.withFile)
            layer.background.setBackground(picture);
        if (c.enabled)
            layer.background.enable();
        // The chroma key is asked even where the effect separates, as in the second row, since it
        // receives the source either way.
        QImage const shown = backgroundPicture(layer.chromakey);
        EXPECT_EQ(!shown.isNull(), c.source);
        if (c.source)
            EXPECT_EQ(shown.size(), QSize(64, 48));
    }

    // Switching colour keying on or off keeps the source; disabling drops it.
    LayerWithPictures layer;
    layer.background.setMode(Mode::Replace);
    layer.background.setBackground(picture);
    layer.background.enable();
    // Kept for comparison: getting this same sample after the switch shows that the source was not
    // built anew.
    auto const first = layer.chromakey.currentBackgroundSample();
    ASSERT_NE(first, nullptr);
    layer.background.setUseChromakey(true);
    EXPECT_EQ(layer.chromakey.currentBackgroundSample(), first);
    layer.background.disable();
    EXPECT_EQ(layer.chromakey.currentBackgroundSample(), nullptr);
}

// The background picture's blur follows the flag at once, without a new source: a black-to-white edge becomes a
// ramp only while the flag is on.
TEST(VirtualBackgroundSource, TheBlurFlagBlursTheBackgroundPicture)
{
    test_support::TempFolder folder;
    QString const edge = video_source_fixtures::makeEdge(folder, "edge.png", 400, 40);
    LayerWithPictures layer;
    layer.background.setMode(Mode::Replace);
    layer.background.setUseChromakey(true);
    layer.background.setBackgroundImageBlurred(false);
    layer.background.setBackground(edge);
    layer.background.enable();
    // 0.028 of half of 400 pixels: a blur of 5 pixels each way.
    int const nearTheEdge = 197;
    QImage sharp = backgroundPicture(layer.chromakey);
    ASSERT_FALSE(sharp.isNull());
    // Row 20 is the middle of a picture 40 pixels high. Column 197 is still on the black side but
    // within 5 pixels of the white, so it is dark when sharp and lightens when blurred.
    EXPECT_LT(qGray(sharp.pixel(nearTheEdge, 20)), 10);
    layer.background.setBackgroundImageBlurred(true);
    QImage blurred = backgroundPicture(layer.chromakey);
    ASSERT_FALSE(blurred.isNull());
    EXPECT_GT(qGray(blurred.pixel(nearTheEdge, 20)), 40);
    // Column 189 plus a reach of 5 ends at 194, short of column 197, which was dark without the
    // blur; so no white can get in here.
    EXPECT_LT(qGray(blurred.pixel(nearTheEdge - 8, 20)), 10) << "beyond the blur's reach";
    layer.background.setBackgroundImageBlurred(false);
    EXPECT_LT(qGray(backgroundPicture(layer.chromakey).pixel(nearTheEdge, 20)), 10);
}

// Matches names with something and a dot before the given name, such as x.clip.mp4 for clip.mp4. A
// file called just clip.mp4 is not counted.
QStringList copiesIn(QString const& folder, QString const& name)
{
    return QDir(folder).entryList({QStringLiteral("*.") + name}, QDir::Files);
}

// A movie compiled into the program's resources plays from a temporary copy of the same name, which goes when the
// source goes; a resource that is not there gives no source and leaves no file.
TEST(VirtualBackgroundSource, AResourceMovieIsPlayedFromATemporaryCopy)
{
    test_support::TempFolder folder;
    QString const clip = video_source_fixtures::makeCountingClip(folder, false);
    // The process ID makes the name unique among running processes, so copies made by another test
    // run in the same temporary folder are not counted.
    QString const name = QStringLiteral("vb_resource_%1.mp4").arg(QCoreApplication::applicationPid());
    QString const qrc = video_source_fixtures::pathIn(folder, "movies.qrc");
    {
        // The inner scope closes the file, so the list is fully written before the resource
        // compiler reads it.
        QFile list(qrc);
        ASSERT_TRUE(list.open(QIODevice::WriteOnly));
        // The alias gives the clip its unique name inside the resources: prefix and alias together
        // make the path ":/backgrounds_test/" plus that name used below.
        list.write(QStringLiteral("<RCC><qresource prefix=\"/backgrounds_test\"><file alias=\"%1\">%2</file>"
                                  "</qresource></RCC>")
                       .arg(name, clip)
                       .toUtf8());
    }
    QString const compiled = video_source_fixtures::pathIn(folder, "movies.rcc");
    // Qt's own resource compiler, as the build uses it.
    QString const rcc = QLibraryInfo::location(QLibraryInfo::BinariesPath) + QStringLiteral("/rcc");
    ASSERT_EQ(QProcess::execute(rcc, {QStringLiteral("--binary"), qrc, QStringLiteral("-o"), compiled}), 0);
    ASSERT_TRUE(QResource::registerResource(compiled));
    QString const resource = QStringLiteral(":/backgrounds_test/") + name;
    QString const temporary = core::misc::tempLocation();

    {
        LayerWithPictures layer;
        layer.background.setMode(Mode::Replace);
        layer.background.setUseChromakey(true);
        layer.background.setBackground(resource);
        layer.background.enable();
        QStringList const copies = copiesIn(temporary, name);
        // An assertion that stops the test, because front() below needs a list that is not empty.
        ASSERT_EQ(copies.size(), 1);
        QFile copy(temporary + QLatin1Char('/') + copies.front());
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
        QFile original(clip);
        ASSERT_TRUE(original.open(QIODevice::ReadOnly));
        EXPECT_EQ(copy.readAll(), original.readAll());
        // The copy plays: reading the layer's sound moves the movie on until it shows a picture.
        std::vector<float> sound(2 * 882);
        // The first reads may come before a picture is ready, so reading and looking are repeated
        // while events run.
        EXPECT_TRUE(test_support::eventuallyRunningEvents([&] {
            layer.background.readAudio(sound.data(), 882);
            return !backgroundPicture(layer.chromakey).isNull();
        }));
        layer.background.disable();
        // The copy is gone as soon as disable returns; no events are run in between.
        EXPECT_TRUE(copiesIn(temporary, name).isEmpty());

        layer.background.setBackground(QStringLiteral(":/backgrounds_test/missing.mp4"));
        layer.background.enable();
        EXPECT_EQ(layer.chromakey.currentBackgroundSample(), nullptr);
        EXPECT_TRUE(copiesIn(temporary, QStringLiteral("missing.mp4")).isEmpty());

        // The copy is also removed with the layer.
        layer.background.setBackground(resource);
        // The background is still enabled from the attempt with the absent file, so setting a path
        // is enough to create the source and its copy at once.
        EXPECT_EQ(copiesIn(temporary, name).size(), 1);
    }
    EXPECT_TRUE(copiesIn(temporary, name).isEmpty());
    // Done after the layer's scope has ended, when its source no longer uses the resource.
    QResource::unregisterResource(compiled);
}

TEST(VirtualBackgroundStore, AnEmptyObjectLoadsAsADisabledBlurWithAnUnblurredPicture)
{
    // The seed puts an object into the settings without giving it any values, so load finds none
    // of the five keys.
    StoredVariants seed;
    seed.initIntoSettings();
    Layer layer;
    layer.background.load(seed.ID());
    EXPECT_FALSE(layer.background.isEnabled());
    EXPECT_EQ(layer.background.mode(), Mode::Blur);
    EXPECT_FALSE(layer.background.isUseChromakey());
    EXPECT_TRUE(layer.background.background().isEmpty());
    EXPECT_FALSE(layer.background.isBackgroundImageBlurred());
    // Loading writes back what it changed.
    EXPECT_EQ(StoredVariants(seed.ID()).stored(blurredKey), QVariant(false));

    // Blur mode with an unblurred picture needs no separator, so neither starts even though the
    // background is enabled.
    layer.background.enable();
    EXPECT_FALSE(layer.chromakey.isEnabled());
    EXPECT_FALSE(layer.effect.isEnabled());
}

TEST(VirtualBackgroundStore, ASavedBackgroundLoadsBackAndSwitchesItsSeparator)
{
    // Declared outside the scope of the first layer. That layer is gone before the second one
    // loads, so only the database can carry the state across.
    int id = -1;
    {
        Layer layer;
        layer.background.setMode(Mode::Replace);
        layer.background.setUseChromakey(true);
        layer.background.setBackground(QStringLiteral("/backgrounds/office.jpg"));
        layer.background.setBackgroundImageBlurred(false);
        layer.background.enable();
        ASSERT_TRUE(layer.background.save(true));
        // Read after save, since this layer was not put into the settings beforehand.
        id = layer.background.ID();
    }
    EXPECT_EQ(storedValueCount(id), 5);
    Layer layer;
    layer.background.load(id);
    EXPECT_TRUE(layer.background.isEnabled());
    EXPECT_EQ(layer.background.mode(), Mode::Replace);
    EXPECT_TRUE(layer.background.isUseChromakey());
    EXPECT_EQ(layer.background.background(), "/backgrounds/office.jpg");
    EXPECT_FALSE(layer.background.isBackgroundImageBlurred());
    // Loading an enabled background starts its separator by itself, with no call to enable.
    EXPECT_TRUE(layer.chromakey.isEnabled());
    EXPECT_FALSE(layer.effect.isEnabled());
}

TEST(VirtualBackgroundStore, AStoredModeTextOfNeitherModeLeavesTheMode)
{
    // A trailing space, a shortened name, a number and an empty text: the stored text has to match
    // exactly to count as a mode.
    for (char const* text : {"virtual_background_mode_replace ", "Replace", "1", ""}) {
        SCOPED_TRACE(text);
        StoredVariants seed;
        seed.initIntoSettings();
        ASSERT_TRUE(seed.setValue(modeKey, QString::fromLatin1(text)));
        Layer layer;
        // Replace is set beforehand because Blur is the default; a load that fell back to Blur
        // would go unnoticed otherwise.
        layer.background.setMode(Mode::Replace);
        layer.background.load(seed.ID());
        EXPECT_EQ(layer.background.mode(), Mode::Replace);
        // The unknown text stays in the settings as it was; load does not replace it with the
        // current mode.
        EXPECT_EQ(StoredVariants(seed.ID()).stored(modeKey), QVariant(QString::fromLatin1(text)));
    }
}

TEST(VirtualBackgroundStore, SavingWritesFiveValuesInOneTransaction)
{
    Layer layer;
    layer.background.initIntoSettings();
    int const id = layer.background.ID();
    // With false the call reports success but writes nothing.
    EXPECT_TRUE(layer.background.saveToSettings(false));
    EXPECT_EQ(storedValueCount(id), 0);
    {
        // The guard is left without a commit, so its transaction is rolled back at the end of the
        // scope. The save inside has to join it: had it committed on its own, its rows would still
        // be there at the count below.
        AppSettingsObject::TransactionGuard outer;
        ASSERT_TRUE(outer.isOpen());
        EXPECT_TRUE(layer.background.saveToSettings(true)) << "inside the caller's transaction";
    }
    EXPECT_EQ(storedValueCount(id), 0) << "the outer transaction was rolled back";

    std::string const path = core::misc::settingsPath().toStdString();
    // The trigger refuses only the insert of the enabled flag. The save must then return false and
    // take back the values it had already written, leaving no half-saved object.
    test_support::sqlite3Cli(path, "CREATE TRIGGER refuse BEFORE INSERT ON value WHEN NEW.name = "
                                   "'virtual_background_enabled' BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    EXPECT_FALSE(layer.background.saveToSettings(true));
    // Has to go before the next save, which would be refused as well.
    test_support::sqlite3Cli(path, "DROP TRIGGER refuse;");
    EXPECT_EQ(storedValueCount(id), 0) << "the four earlier writes were rolled back";

    // The same call now succeeds, so the failed save left no open transaction in its way.
    EXPECT_TRUE(layer.background.saveToSettings(true));
    StoredVariants const stored(id);
    EXPECT_EQ(stored.stored(modeKey), QVariant(QStringLiteral("virtual_background_mode_blur")));
    EXPECT_EQ(stored.stored(useChromakeyKey), QVariant(false));
    // A full save also writes values that equal the defaults, such as this empty path, whereas a
    // setter given an unchanged value writes nothing.
    EXPECT_EQ(stored.stored(pathKey), QVariant(QString()));
    EXPECT_EQ(stored.stored(blurredKey), QVariant(true));
    EXPECT_EQ(stored.stored(enabledKey), QVariant(false));
}

} // namespace virtual_background_test

VZ_USE_TEST_MAIN(core_application);
