// A layer whose background is replaced by colour keying, end to end through the layer's own virtual background:
// the green-screen frame keyed over a still picture, sharp and blurred, against the composite of its known alpha;
// the same on OpenGL against the software frame; changes made to a running layer; a looping clip (also one among
// the program's resources) behind the keyed picture, whose sound is consumed as silence; background files that
// give no picture; and the choices kept across a restart of the program.

#include "libcore/media/image_sample.h"
#include "libcore/media/texture_sample.h"
#include "libcore/misc/storage_location.h"
#include "libcore/video/chromakey/chromakey.h"
#include "libcore/video/chromakey/hsl/i_settings.h"
#include "libcore/video/chromakey/pipette.h"
#include "libcore/video/chromakey/yuv_ellipsoid/ellipsoid_desc.h"
#include "libcore/video/chromakey/yuv_ellipsoid/i_settings.h"
#include "libcore/video/gl/factory.h"
#include "libcore/video/gl/framebuffer.h"
#include "libcore/video/gl/texture.h"
#include "libcore/video/interfaces/render/i_factory.h"
#include "libcore/video/layer/layer.h"
#include "libcore/video/virtual_background/mode.h"
#include "libcore/video/virtual_background/virtual_background.h"
#include "tests/libcore/video/gl/gl_pictures.h"
#include "tests/libcore/video/gl/gl_test_fixture.h"
#include "tests/libcore/video/layer/layer_draw_support.h"
#include "tests/libcore/video/virtual_background/background_source/video_source_fixtures.h"
#include "tests/libcore/video/virtual_background/replace/replace_fixture.h"
#include "tests/platform/av/audio_fixtures.h"
#include "tests/platform/av/movie_fixtures.h"
#include "tests/support/child_process.h"
#include "tests/support/eventually.h"
#include "tests/support/pictures.h"
#include "tests/support/sqlite_cli.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QResource>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

VZ_USE_TEST_MAIN(gl_application);

namespace replace_test {

namespace chromakey = core::video::chromakey;
using core::video::layer::Layer;
using core::video::virtual_background::Mode;
using namespace replace_fixture;
using namespace std::chrono_literals;

QString pathIn(test_support::TempFolder const& folder, char const* name)
{
    return QString::fromStdString((folder.path() / name).string());
}

// One frame of ffmpeg's test pattern at the fixture's size, made once per program into a folder that lives as long
// as the program; the tests only read it.
QString pattern()
{
    static test_support::TempFolder const folder;
    static QString const path = [] {
        QString const made = pathIn(folder, "pattern.png");
        test_support::audio_files::make(made, {"-f", "lavfi", "-i", "testsrc2=size=1920x1080", "-frames:v", "1"});
        return made;
    }();
    return path;
}

// The most transparent pixel's alpha.
int leastAlpha(QImage const& image)
{
    int least = 255;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            least = std::min(least, qAlpha(image.pixel(x, y)));
    return least;
}

// Shows the fixture in the layer, its background replaced by the file, and draws until the key has set itself up
// (its automatic set-up runs on the first keyed frame); returns the frame drawn after that.
QImage composedInSoftware(Layer& layer, QString const& background, bool blurred,
                          chromakey::AlgorithmType algorithm = chromakey::AlgorithmType::hsl_keying)
{
    layer_draw_support::showPictureFile(*layer.player(), greenScreen().compositePath);
    replaceByKey(layer, background, blurred, algorithm);
    drawnInSoftware(layer);
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return keySetUp(layer); }))
        << "the key never set itself up";
    EXPECT_FALSE(layer.chromakey()->isAutosetupRequired());
    return drawnInSoftware(layer);
}

// The same with the key set up from three colours picked off the layer's preview with the pipette: the brightest
// corner of the screen, the darkest and the middle of its right side.
QImage composedByPicks(Layer& layer, QString const& background, bool blurred)
{
    layer_draw_support::showPictureFile(*layer.player(), greenScreen().compositePath);
    replaceByKey(layer, background, blurred, chromakey::AlgorithmType::hsl_keying, chromakey::SetupMode::picker);
    chromakey::Chromakey& key = *layer.chromakey();
    key.setPipetteActivated(true);
    chromakey::Pipette& pipette = *key.pipette();
    EXPECT_TRUE(pipette.isEnabled());
    for (QPointF const point :
         {QPointF(40.0 / 1920, 40.0 / 1080), QPointF(1880.0 / 1920, 1040.0 / 1080), QPointF(1800.0 / 1920, 0.5)}) {
        pipette.mouseMoveEvent(point);
        drawnInSoftware(layer);
        EXPECT_TRUE(pipette.mouseLeftButtonPressEvent(point));
        QCoreApplication::processEvents();
    }
    key.setPipetteActivated(false);
    EXPECT_TRUE(keySetUp(layer)) << "the picks set up no key";
    return drawnInSoftware(layer);
}

// ---- A still picture behind the keyed subject -------------------------------------------------------------------

// Keyed with the HSL or the YUV-ellipsoid key set up automatically, or the HSL key from picked colours, the frame keeps
// the subject and shows the picture, sharp or blurred, where the screen was. The differences left are the soft edge,
// where the fixture's colours carry the screen's light, and the spill the key takes out of the subject's rim: a mean of
// 2 levels a channel over the frame, and 99 % of the pixels within 24 levels (measured: HSL 0.6 and 12, YUV 0.7 and 8).
// A wrong blur (or none) of the background is far outside that: the sharp and the blurred pattern are 12 apart.
TEST(ReplaceByKey, StillPictureBehindTheKeyedSubject)
{
    QString const pattern = replace_test::pattern();
    QImage const sharp = QImage(pattern);
    ASSERT_FALSE(sharp.isNull());
    QImage const blurred = blurredAsBackground(sharp);
    QImage const sharpComposite = knownComposite(sharp);
    QImage const blurredComposite = knownComposite(blurred);
    ASSERT_GT(distance(sharpComposite, blurredComposite).worstMean(), 8.0) << "the blur would not show in the bound";

    struct Case
    {
        char const* name;
        chromakey::AlgorithmType algorithm;
        bool blurred;
        bool picked = false;
        int percentile99 = 24;
    };
    Case const cases[] = {
        {"hsl_sharp", chromakey::AlgorithmType::hsl_keying, false},
        {"hsl_blurred", chromakey::AlgorithmType::hsl_keying, true},
        // Three picks span fewer of the screen's tones than the automatic set-up: a thin rim of the screen's
        // colour stays on the soft edge (measured: mean 1.0, 99th percentile 36).
        {"hsl_picked_blurred", chromakey::AlgorithmType::hsl_keying, true, true, 48},
        {"yuv_sharp", chromakey::AlgorithmType::yuv_ellipsoid, false},
        {"yuv_blurred", chromakey::AlgorithmType::yuv_ellipsoid, true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        SoftwareCore core;
        Layer layer(&core, false);
        QImage const frame = c.picked ? composedByPicks(layer, pattern, c.blurred)
                                      : composedInSoftware(layer, pattern, c.blurred, c.algorithm);
        test_support::keepPicture(frame, QStringLiteral("replace_still_%1").arg(QLatin1String(c.name)));
        QImage const& expected = c.blurred ? blurredComposite : sharpComposite;
        test_support::keepPicture(expected, QStringLiteral("replace_still_%1_expected").arg(QLatin1String(c.name)));

        Distance const d = distance(frame, expected);
        EXPECT_LE(d.worstMean(), 2.0) << d;
        EXPECT_LE(d.percentile99, c.percentile99) << d;
        // The picture fills the frame: nothing transparent is left.
        EXPECT_EQ(leastAlpha(frame), 255);
        // And it is the picture asked for, not the other one.
        QImage const& other = c.blurred ? sharpComposite : blurredComposite;
        EXPECT_GT(distance(frame, other).worstMean(), d.worstMean() + 4.0) << "the wrong blur";
    }
}

// The panel changes a running layer's background: the blur switched off and on, another picture, and the virtual
// background switched off, after which the layer shows its own green-screen picture again, unkeyed.
TEST(ReplaceByKey, ChangesOnARunningLayerShowAtTheNextFrame)
{
    test_support::TempFolder folder;
    QString const pattern = replace_test::pattern();
    QString const navy = pathIn(folder, "navy.png");
    test_support::audio_files::make(navy, {"-f", "lavfi", "-i", "color=c=0x203070:size=640x360", "-frames:v", "1"});
    QImage const sharp = QImage(pattern);
    QImage const blurredComposite = knownComposite(blurredAsBackground(sharp));
    SoftwareCore core;
    Layer layer(&core, false);
    composedInSoftware(layer, pattern, true);
    core::video::virtual_background::VirtualBackground& replaced = *layer.virtualBackground();

    auto expectShows = [&](QImage const& expected, char const* name) {
        QImage const frame = drawnInSoftware(layer);
        test_support::keepPicture(frame, QStringLiteral("replace_change_%1").arg(QLatin1String(name)));
        Distance const d = distance(frame, expected);
        EXPECT_LE(d.worstMean(), 2.0) << name << ": " << d;
        EXPECT_LE(d.percentile99, 24) << name << ": " << d;
    };
    expectShows(blurredComposite, "blurred");
    replaced.setBackgroundImageBlurred(false);
    expectShows(knownComposite(sharp), "sharp");
    replaced.setBackgroundImageBlurred(true);
    expectShows(blurredComposite, "blurred_again");
    replaced.setBackground(navy);
    expectShows(knownComposite(blurredAsBackground(QImage(navy))), "navy");

    replaced.disable();
    EXPECT_FALSE(layer.chromakey()->isEnabled());
    EXPECT_EQ(layer.chromakey()->currentBackgroundSample(), nullptr);
    expectShows(greenScreen().composite.scaled(layerSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), "disabled");
}

// ---- A looping clip behind the keyed subject --------------------------------------------------------------------

// A lit green screen with a red card in its top part, clear of the band across the middle in which the clip's
// pictures carry their numbers.
QImage screenWithCard()
{
    QImage picture(layerSize, QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            double const light = 0.85 + 0.15 * (1.0 - double(x) / picture.width());
            picture.setPixel(x, y, qRgb(int(40 * light), int(175 * light), int(70 * light)));
        }
    }
    QPainter painter(&picture);
    painter.fillRect(QRect(380, 30, 200, 110), QColor(200, 60, 40));
    return picture;
}

// The clip moves on as the layer's sound is read, as the mixer reads it: across three seconds of reads, with a
// draw after each twenty-fifth of a second, the counter behind the keyed card climbs to the clip's end and starts
// again, the card stays in front, and the clip's tone never reaches the layer's sound. Unread, it stands still.
TEST(ReplaceByKey, LoopingClipBehindTheKeyedSubjectIsHeardAsSilence)
{
    test_support::TempFolder folder;
    QString const clip = video_source_fixtures::countingClip(true);
    SoftwareCore core;
    Layer layer(&core, false);
    QImage const card = screenWithCard();
    layer_draw_support::showPicture(layer, card, folder);
    replaceByKey(layer, clip, true);
    // The first keyed frame sets the key up; its result reaches the settings through the UI thread's events.
    drawnInSoftware(layer);
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return keySetUp(layer); })) << "no key set up";

    std::vector<int> counters;
    QImage beforeLoop;
    QImage afterLoop;
    bool looped = false;
    int reads = 0;
    auto const end = std::chrono::steady_clock::now() + 20s;
    while ((!looped || reads < 75) && std::chrono::steady_clock::now() < end) {
        // One picture's worth of sound (1/25 s at 44,100 Hz).
        std::vector<float> sound(2 * 1764, 0.0f);
        layer.readAudio(sound.data(), 1764);
        ++reads;
        ASSERT_EQ(sound, std::vector<float>(2 * 1764, 0.0f)) << "the clip's tone reached the layer's sound";
        QImage const frame = drawnInSoftware(layer);
        int const counter = test_support::movie_files::frameNumber(frame);
        if (counter >= 0 && (counters.empty() || counters.back() != counter)) {
            if (!looped && !counters.empty() && counter < counters.back()) {
                looped = true;
                afterLoop = frame;
                EXPECT_GE(counters.back(), 45) << "started again before its end";
                EXPECT_LE(counter, 5) << "did not start again from its beginning";
            } else if (!looped) {
                beforeLoop = frame;
            }
            counters.push_back(counter);
        }
        std::this_thread::sleep_for(5ms);
    }
    ASSERT_TRUE(looped) << "counters seen: " << testing::PrintToString(counters);
    EXPECT_GE(counters.size(), 20u) << "raced through: " << testing::PrintToString(counters);
    EXPECT_GE(reads, 75);
    test_support::keepPicture(beforeLoop, QStringLiteral("replace_clip_before_loop"));
    test_support::keepPicture(afterLoop, QStringLiteral("replace_clip_after_loop"));
    // The card is in front of the clip, and the clip behind it shows no green.
    EXPECT_TRUE(layer_draw_support::pixelNear(afterLoop, 480, 85, qRgb(200, 60, 40), 12));
    QRgb const behind = afterLoop.pixel(10, 270);
    EXPECT_EQ(qAlpha(behind), 255);
    EXPECT_FALSE(qGreen(behind) > 150 && qRed(behind) < 60 && qBlue(behind) < 90) << "the screen shows";

    // Drawn without its sound being read, the layer keeps showing the same picture of the clip.
    int const standing = test_support::movie_files::frameNumber(drawnInSoftware(layer));
    for (int i = 0; i < 5; ++i) {
        std::this_thread::sleep_for(40ms);
        EXPECT_EQ(test_support::movie_files::frameNumber(drawnInSoftware(layer)), standing);
    }
}

// The files of a folder, by name.
QStringList filesIn(test_support::TempFolder const& folder)
{
    return QDir(QString::fromStdString(folder.str())).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// Points the temporary-files folder at a folder of the test while it lives, also when the test stops early.
struct TemporaryFolderSwitch
{
    explicit TemporaryFolderSwitch(test_support::TempFolder const& folder)
        : wasSet(qEnvironmentVariableIsSet("TMPDIR")), former(qgetenv("TMPDIR"))
    {
        qputenv("TMPDIR", QByteArray::fromStdString(folder.str()));
    }
    ~TemporaryFolderSwitch()
    {
        if (wasSet)
            qputenv("TMPDIR", former);
        else
            qunsetenv("TMPDIR");
    }
    bool const wasSet;
    QByteArray const former;
};

// A clip compiled into the program (a resource file made by Qt's rcc and registered as the program's resources
// are) plays from a temporary copy, which goes when the source does.
TEST(ReplaceByKey, ResourceClipPlaysFromATemporaryCopyRemovedWithIt)
{
    test_support::TempFolder folder;
    // A copy of the program's clip beside the resource file, which names it by its file name.
    QString const clip = pathIn(folder, "counting.mp4");
    ASSERT_TRUE(QFile::copy(video_source_fixtures::countingClip(true), clip));
    QString const qrc = pathIn(folder, "backgrounds.qrc");
    QString const rcc = pathIn(folder, "backgrounds.rcc");
    {
        QFile file(qrc);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("<RCC><qresource prefix=\"/vz_test_backgrounds\"><file alias=\"Waves.mp4\">%1"
                                  "</file></qresource></RCC>")
                       .arg(QFileInfo(clip).fileName())
                       .toUtf8());
    }
    test_support::CommandResult const made =
        test_support::runCommand({"rcc", "-binary", qrc.toStdString(), "-o", rcc.toStdString()});
    ASSERT_EQ(made.status, 0) << made.output;
    ASSERT_TRUE(QResource::registerResource(rcc));
    QString const resource = QStringLiteral(":/vz_test_backgrounds/Waves.mp4");
    ASSERT_TRUE(QFile::exists(resource));

    // The copies land in the temporary-files folder, here one of the test's own.
    test_support::TempFolder temporary;
    TemporaryFolderSwitch const switched(temporary);
    {
        SoftwareCore core;
        Layer layer(&core, false);
        layer_draw_support::showPicture(layer, screenWithCard(), folder);
        replaceByKey(layer, resource, false);
        QStringList const copies = filesIn(temporary);
        ASSERT_EQ(copies.size(), 1) << copies.join(", ").toStdString();
        EXPECT_TRUE(copies.front().endsWith(QStringLiteral(".Waves.mp4"))) << copies.front().toStdString();
        EXPECT_EQ(QFileInfo(QDir(QString::fromStdString(temporary.str())).filePath(copies.front())).size(),
                  QFileInfo(clip).size());

        int counter = -1;
        auto const end = std::chrono::steady_clock::now() + 10s;
        while (counter < 10 && std::chrono::steady_clock::now() < end) {
            std::vector<float> sound(2 * 1764, 0.0f);
            layer.readAudio(sound.data(), 1764);
            QCoreApplication::processEvents();
            counter = std::max(counter, test_support::movie_files::frameNumber(drawnInSoftware(layer)));
            std::this_thread::sleep_for(5ms);
        }
        EXPECT_GE(counter, 10) << "the copy did not play behind the key";

        layer.virtualBackground()->disable();
        EXPECT_TRUE(filesIn(temporary).isEmpty()) << filesIn(temporary).join(", ").toStdString();
    }
    EXPECT_TRUE(QResource::unregisterResource(rcc));
}

// ---- Background files that give no picture ----------------------------------------------------------------------

struct BadFile
{
    char const* name;
    QString path;
};

// Files that are no picture or movie, cannot be read or decoded, are missing, or name a resource the program does
// not have (in the backgrounds folder neither).
std::vector<BadFile> badFiles(test_support::TempFolder const& folder)
{
    QString const pattern = video_source_fixtures::makePattern(folder, "small.png", 160, 90);
    QFile patternFile(pattern);
    EXPECT_TRUE(patternFile.open(QIODevice::ReadOnly));
    QByteArray const png = patternFile.readAll();
    auto write = [&](char const* name, QByteArray const& bytes) {
        QFile file(pathIn(folder, name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    QByteArray noise(4096, '\0');
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 7919 + 13) & 0xff);
    EXPECT_TRUE(QDir().mkpath(pathIn(folder, "folder.png")));
    std::vector<BadFile> files{
        {"a picture under another suffix", write("notes.txt", png)},
        {"noise as a picture", write("noise.png", noise)},
        {"half a picture", write("half.png", png.left(png.size() / 2))},
        {"a folder named as a picture", pathIn(folder, "folder.png")},
        {"a missing picture", pathIn(folder, "missing.jpg")},
        {"a resource picture that is gone", QStringLiteral(":/backgrounds/Nowhere__vz.png")},
        {"a resource movie that is gone", QStringLiteral(":/backgrounds/Nowhere__vz.mp4")},
        {"noise as a movie", write("noise.mp4", noise)},
        {"a missing movie", pathIn(folder, "missing.mp4")},
    };
    // Permissions do not stop the superuser, under whom the picture would be read.
    if (::geteuid() != 0) {
        QString const locked = write("locked.png", png);
        EXPECT_TRUE(QFile::setPermissions(locked, QFileDevice::Permissions()));
        files.push_back({"a picture that cannot be read", locked});
    }
    return files;
}

// Nothing is painted behind the keyed subject: the frame is transparent where the screen was, as the known alpha
// says (a mean error of at most 3 % of full scale, at most 1 % of the screen's pixels left a quarter opaque;
// measured: 0.3 % and none), and neither drawing nor reading the layer's sound fails.
TEST(ReplaceByKey, BadBackgroundFilesLeaveTheScreenTransparent)
{
    test_support::TempFolder folder;
    int number = 0;
    for (BadFile const& file : badFiles(folder)) {
        SCOPED_TRACE(file.name);
        ++number;
        SoftwareCore core;
        Layer layer(&core, false);
        QImage const frame = composedInSoftware(layer, file.path, true);
        EXPECT_EQ(layer.chromakey()->currentBackgroundSample(), nullptr);
        for (int i = 0; i < 3; ++i) {
            std::vector<float> sound(2 * 882, 0.0f);
            layer.readAudio(sound.data(), 882);
            EXPECT_EQ(sound, std::vector<float>(2 * 882, 0.0f));
        }
        test_support::keepPicture(test_support::overCheckerboard(frame, 32),
                                  QStringLiteral("replace_bad_file_%1").arg(number));
        AlphaError const e = alphaError(frame);
        EXPECT_LE(e.mean, 0.03);
        EXPECT_LE(e.opaqueScreen, 0.01);
    }
}

// ---- The choices across a restart -------------------------------------------------------------------------------

chromakey::yuv_ellipsoid::EllipsoidDesc const keptEllipsoid{105, 53, 61, 9, 6, 2};

QString keptBackground()
{
    return qEnvironmentVariable("VEZMORA_DATA_HOME") + QStringLiteral("/beach.png");
}

// The settings file of a data folder that a child wrote.
std::filesystem::path settingsFileIn(test_support::TempFolder const& home)
{
    for (auto const& entry : std::filesystem::recursive_directory_iterator(home.path())) {
        if (entry.is_regular_file() && entry.path().filename() == "settings")
            return entry.path();
    }
    ADD_FAILURE() << "no settings file under " << home.str();
    return {};
}

// One start of the program replaces the layer's background by a YUV-ellipsoid key and saves the layer; the next
// finds the virtual background's five values and the key's algorithm with its settings as they were. The
// ellipsoid is stored as its 24-byte record behind the variant's header.
TEST(ReplaceByKeyRestart, ChoicesAndKeySettingsSurviveARestart)
{
    test_support::TempFolder home;
    QString const dataHome = QString::fromStdString(home.str());
    video_source_fixtures::makePattern(home, "beach.png", 320, 180);
    test_support::runChild("ReplaceByKeyChild.DISABLED_WriteLayer", dataHome);

    std::string const typeName = "core::video::chromakey::yuv_ellipsoid::EllipsoidDesc";
    int const header = 4 + 1 + 4 + int(typeName.size()) + 1;
    EXPECT_EQ(test_support::sqliteQuery(QString::fromStdString(settingsFileIn(home).string()),
                                        QStringLiteral("SELECT length(data) || ' ' || hex(substr(data, -24)) FROM "
                                                       "value WHERE name = 'yuv_ellipsoid_description';")),
              QStringLiteral("%1 %2")
                  .arg(header + 24)
                  .arg("000000690000003500000"
                       "03D000000090000000600000002"));

    test_support::runChild("ReplaceByKeyChild.DISABLED_ReadLayer", dataHome);
}

TEST(ReplaceByKeyChild, DISABLED_WriteLayer)
{
    SoftwareCore core;
    Layer layer(&core, false);
    layer.initFromRoot("layer");
    chromakey::Chromakey& key = *layer.chromakey();
    key.setAlgorithmType(chromakey::AlgorithmType::yuv_ellipsoid);
    auto const yuv = std::dynamic_pointer_cast<chromakey::yuv_ellipsoid::ISettings>(key.currentAlgorithmSettings());
    ASSERT_TRUE(yuv);
    yuv->setEllipsoidDesc(keptEllipsoid);
    yuv->setSoftness(0.1);
    yuv->setSpillReduction(0.3);
    key.setBlurRadius(2);
    core::video::virtual_background::VirtualBackground& replaced = *layer.virtualBackground();
    replaced.setUseChromakey(true);
    replaced.setMode(Mode::Replace);
    replaced.setBackground(keptBackground());
    replaced.setBackgroundImageBlurred(true);
    replaced.enable();
    ASSERT_TRUE(layer.save(true));
}

TEST(ReplaceByKeyChild, DISABLED_ReadLayer)
{
    SoftwareCore core;
    Layer layer(&core, false);
    layer.initFromRoot("layer");
    core::video::virtual_background::VirtualBackground const& replaced = *layer.virtualBackground();
    EXPECT_TRUE(replaced.isEnabled());
    EXPECT_EQ(replaced.mode(), Mode::Replace);
    EXPECT_TRUE(replaced.isUseChromakey());
    EXPECT_EQ(replaced.background(), keptBackground());
    // Absent, the flag would load as false.
    EXPECT_TRUE(replaced.isBackgroundImageBlurred());

    chromakey::Chromakey& key = *layer.chromakey();
    EXPECT_TRUE(key.isEnabled()) << "the virtual background switches its key on again";
    EXPECT_EQ(key.currentAlgorithmType(), chromakey::AlgorithmType::yuv_ellipsoid);
    EXPECT_EQ(key.blurRadius(), 2u);
    auto const yuv = std::dynamic_pointer_cast<chromakey::yuv_ellipsoid::ISettings>(key.currentAlgorithmSettings());
    ASSERT_TRUE(yuv);
    EXPECT_EQ(yuv->ellipsoidDesc(), keptEllipsoid);
    EXPECT_DOUBLE_EQ(yuv->softness(), 0.1);
    EXPECT_DOUBLE_EQ(yuv->spillReduction(), 0.3);
    // And the restored layer shows the kept picture behind its key.
    ASSERT_NE(key.currentBackgroundSample(), nullptr);
    EXPECT_EQ(video_source_fixtures::pictureOf(key.currentBackgroundSample()).size(), QSize(320, 180));
}

// ---- The same on OpenGL -----------------------------------------------------------------------------------------

// The engine as an OpenGL build has it: pictures, the background's among them, are textures of the test's context.
class GlCore : public test_support::NeutralCore
{
public:
    explicit GlCore(core::video::render::IContext* context) : m_context(context) {}
    core::video::RenderType renderType() const override { return core::video::RenderType::OpenGL; }
    core::video::render::IContext* uiContext() const override { return m_context; }
    QSize frameSize() const override { return layerSize; }

private:
    core::video::render::IContext* m_context;
};

class ReplaceByKeyOnGl : public gl_test::GlContextTest
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
        core::gl::Factory::install();
        gl_test::GlContextTest::SetUp();
        ASSERT_TRUE(m_context->factory());
        m_framebuffer = std::make_unique<core::gl::Framebuffer>();
        m_core = std::make_unique<GlCore>(m_context.get());
    }

    void TearDown() override
    {
        m_framebuffer.reset();
        gl_test::GlContextTest::TearDown();
    }

    // The layer drawn over the whole of a transparent texture frame of the layer's size, read back.
    QImage drawn(Layer& layer)
    {
        std::shared_ptr<core::media::IVideoSample> target(
            m_context->factory()->createSample(layerSize.width(), layerSize.height(), nullptr));
        target->clear(Qt::transparent);
        EXPECT_TRUE(layer.draw(nullptr, target, QRectF(QPointF(0, 0), QSizeF(layerSize)), m_context.get()));
        auto const* texture = dynamic_cast<core::media::TextureSample const*>(target.get());
        auto* const gl = texture ? dynamic_cast<core::gl::Texture*>(texture->texture()) : nullptr;
        EXPECT_TRUE(gl);
        if (!gl)
            return {};
        return gl_pictures::readTexture(m_functions, m_framebuffer.get(), gl).convertToFormat(QImage::Format_ARGB32);
    }

    // As composedInSoftware: the set-up reads the keyed picture back from the GPU on the first frames.
    QImage composed(Layer& layer, QString const& background, bool blurred,
                    chromakey::AlgorithmType algorithm = chromakey::AlgorithmType::hsl_keying)
    {
        layer_draw_support::showPictureFile(*layer.player(), greenScreen().compositePath);
        replaceByKey(layer, background, blurred, algorithm);
        int frames = 0;
        while ((layer.chromakey()->isAutosetupRequired() || !keySetUp(layer)) && frames < 20) {
            drawn(layer);
            QCoreApplication::processEvents();
            ++frames;
        }
        EXPECT_TRUE(keySetUp(layer)) << "the key never set itself up in " << frames << " frames";
        return keySetUp(layer) ? drawn(layer) : QImage();
    }

    std::unique_ptr<core::gl::Framebuffer> m_framebuffer;
    std::unique_ptr<GlCore> m_core;
};

// The key filters key the fixture over the background's texture as the software engines do over its picture,
// HSL and YUV ellipsoid alike: the two frames a mean of 1.5 levels a channel apart, 99 % of the pixels within 8
// (measured: 0.3 and 1). The set-up reads the picture back from the GPU and softens it by another radius, so the
// keys are close, not equal; against the known composite the software bound holds.
TEST_F(ReplaceByKeyOnGl, SameCompositeAsTheSoftwareBackEnd)
{
    QString const pattern = replace_test::pattern();
    QImage const background = QImage(pattern);
    QImage const sharpComposite = knownComposite(background);
    QImage const blurredComposite = knownComposite(blurredAsBackground(background));
    struct Case
    {
        char const* name;
        chromakey::AlgorithmType algorithm;
        bool blurred;
    };
    Case const cases[] = {
        {"hsl_sharp", chromakey::AlgorithmType::hsl_keying, false},
        {"hsl_blurred", chromakey::AlgorithmType::hsl_keying, true},
        {"yuv_blurred", chromakey::AlgorithmType::yuv_ellipsoid, true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        bool const blurred = c.blurred;
        SoftwareCore cpuCore;
        Layer cpuLayer(&cpuCore, false);
        QImage const software = composedInSoftware(cpuLayer, pattern, blurred, c.algorithm);

        Layer layer(m_core.get(), false);
        QImage const gpu = composed(layer, pattern, blurred, c.algorithm);
        ASSERT_FALSE(gpu.isNull());
        test_support::keepPicture(gpu, QStringLiteral("replace_still_%1_gl").arg(QLatin1String(c.name)));

        Distance const d = distance(gpu, software);
        EXPECT_LE(d.worstMean(), 1.5) << d;
        EXPECT_LE(d.percentile99, 8) << d;
        EXPECT_EQ(leastAlpha(gpu), 255);
        Distance const known = distance(gpu, blurred ? blurredComposite : sharpComposite);
        EXPECT_LE(known.worstMean(), 2.0) << known;
        EXPECT_LE(known.percentile99, 24) << known;
    }
}

// On OpenGL the clip's pictures are uploaded behind the keyed card as they come, and loop alike.
TEST_F(ReplaceByKeyOnGl, LoopingClipBehindTheKeyedSubject)
{
    test_support::TempFolder folder;
    QString const clip = video_source_fixtures::countingClip(true);
    Layer layer(m_core.get(), false);
    layer_draw_support::showPicture(layer, screenWithCard(), folder);
    replaceByKey(layer, clip, true);
    int frames = 0;
    while ((layer.chromakey()->isAutosetupRequired() || !keySetUp(layer)) && frames < 20) {
        drawn(layer);
        QCoreApplication::processEvents();
        ++frames;
    }
    ASSERT_TRUE(keySetUp(layer)) << "no key set up";

    std::vector<int> counters;
    QImage afterLoop;
    bool looped = false;
    auto const end = std::chrono::steady_clock::now() + 20s;
    while (!looped && std::chrono::steady_clock::now() < end) {
        std::vector<float> sound(2 * 1764, 0.0f);
        layer.readAudio(sound.data(), 1764);
        ASSERT_EQ(sound, std::vector<float>(2 * 1764, 0.0f)) << "the clip's tone reached the layer's sound";
        QImage const frame = drawn(layer);
        int const counter = test_support::movie_files::frameNumber(frame);
        if (counter >= 0 && (counters.empty() || counters.back() != counter)) {
            if (!counters.empty() && counter < counters.back()) {
                looped = true;
                afterLoop = frame;
                EXPECT_GE(counters.back(), 45) << "started again before its end";
                EXPECT_LE(counter, 5) << "did not start again from its beginning";
            }
            counters.push_back(counter);
        }
    }
    ASSERT_TRUE(looped) << "counters seen: " << testing::PrintToString(counters);
    EXPECT_GE(counters.size(), 20u) << "raced through: " << testing::PrintToString(counters);
    test_support::keepPicture(afterLoop, QStringLiteral("replace_clip_after_loop_gl"));
    EXPECT_TRUE(layer_draw_support::pixelNear(afterLoop, 480, 85, qRgb(200, 60, 40), 12));
    EXPECT_EQ(qAlpha(afterLoop.pixel(10, 270)), 255);
}

// A background of another shape than the layer is stretched over the frame on both back-ends: a 4:3 picture
// behind a 16:9 layer shows whole on OpenGL as in software, not cropped to fill.
TEST_F(ReplaceByKeyOnGl, BackgroundOfAnotherShapeIsStretchedAsInSoftware)
{
    test_support::TempFolder folder;
    QString const pattern = pathIn(folder, "pattern43.png");
    test_support::audio_files::make(pattern, {"-f", "lavfi", "-i", "testsrc2=size=640x480", "-frames:v", "1"});
    SoftwareCore cpuCore;
    Layer cpuLayer(&cpuCore, false);
    QImage const software = composedInSoftware(cpuLayer, pattern, false);
    Layer layer(m_core.get(), false);
    QImage const gpu = composed(layer, pattern, false);
    ASSERT_FALSE(gpu.isNull());
    test_support::keepPicture(software, QStringLiteral("replace_still_4_3"));
    test_support::keepPicture(gpu, QStringLiteral("replace_still_4_3_gl"));
    Distance const d = distance(gpu, software);
    EXPECT_LE(d.worstMean(), 1.5) << d;
    EXPECT_LE(d.percentile99, 8) << d;
}

// On OpenGL too a background that gives no picture leaves the screen transparent.
TEST_F(ReplaceByKeyOnGl, BadBackgroundFilesLeaveTheScreenTransparent)
{
    test_support::TempFolder folder;
    int number = 0;
    for (BadFile const& file : badFiles(folder)) {
        SCOPED_TRACE(file.name);
        ++number;
        Layer layer(m_core.get(), false);
        QImage const frame = composed(layer, file.path, true);
        ASSERT_FALSE(frame.isNull());
        EXPECT_EQ(layer.chromakey()->currentBackgroundSample(), nullptr);
        test_support::keepPicture(test_support::overCheckerboard(frame, 32),
                                  QStringLiteral("replace_bad_file_%1_gl").arg(number));
        AlphaError const e = alphaError(frame);
        EXPECT_LE(e.mean, 0.03);
        EXPECT_LE(e.opaqueScreen, 0.01);
    }
}

} // namespace replace_test
