// The movie kind of source on files ffmpeg makes: its states, texts, pictures through the crop, and a layer's player
// that plays it to the end or loops it.

#include "libcore/media/image_sample.h"
#include "libcore/video/helpers/painter.h"
#include "libcore/video/player/player.h"
#include "libcore/video/player/playlist.h"
#include "libcore/video/source/factory_queue.h"
#include "libcore/video/source/info/crop_info.h"
#include "libcore/video/source/info/movie_info.h"
#include "libcore/video/source/movie_source.h"
#include "libcore/video/transition/transition.h"
#include "tests/platform/av/audio_fixtures.h"
#include "tests/platform/av/movie_fixtures.h"
#include "tests/support/neutral_core.h"
#include "tests/support/pictures.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <set>
#include <thread>

VZ_TEST_MAIN(movie_source)
{
    QGuiApplication application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("VezmoraTests"));
    QCoreApplication::setApplicationName(QStringLiteral("movie-source"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

namespace movie_source_test {

namespace files = test_support::movie_files;
namespace info = core::video::source::info;
using core::video::source::Source;
using MovieSource = core::video::source::Movie;
using namespace std::chrono_literals;

bool waitFor(std::function<bool()> const& condition, std::chrono::milliseconds limit = 10s)
{
    auto const end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

QString moviePath(QString const& name, files::MovieSpec const* spec = nullptr)
{
    static test_support::TempFolder folder;
    static std::map<QString, QString> made;
    QString const path = QString::fromStdString((folder.path() / name.toStdString()).string());
    if (spec && !made.count(name)) {
        files::makeNumberedMovie(path, *spec);
        made[name] = path;
    }
    return path;
}

QString twoSecondMovie()
{
    files::MovieSpec spec;
    spec.seconds = 2.0;
    spec.audio = files::Audio::Tone;
    return moviePath(QStringLiteral("two.mp4"), &spec);
}

// A two-second movie with its index first and a tone, as a web server streams it. Its pictures are large enough
// that the first key frame ends past a tenth of the file: the index and some sound come first.
QString servedMovie()
{
    static QString const path = [] {
        QString const made = moviePath(QStringLiteral("served.mp4"));
        files::MovieSpec spec;
        spec.width = 1280;
        spec.height = 720;
        spec.seconds = 2.0;
        spec.audio = files::Audio::Tone;
        files::makeServedMovie(made, spec);
        return made;
    }();
    return path;
}

// The first `tenths` tenths of the bytes of `whole`.
QString cutMovie(QString const& whole, QString const& name, int tenths)
{
    QString const cut = moviePath(name);
    test_support::audio_files::writeHead(whole, cut, QFile(whole).size() * tenths / 10);
    return cut;
}

QSharedPointer<MovieSource> makeSource(QString const& path, QRectF crop = QRectF(0, 0, 1, 1))
{
    QSharedPointer<info::MovieInfo> const descriptor(new info::MovieInfo(path));
    descriptor->cropInfo()->setCroppedRect(crop);
    return QSharedPointer<MovieSource>(new MovieSource(nullptr, descriptor, 3));
}

QImage drawn(Source& source, QSize size = QSize(320, 240), QSizeF* sourceSize = nullptr)
{
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    core::video::helpers::Painter painter(&picture);
    source.draw(&painter, QRectF(QPointF(0, 0), QSizeF(size)), sourceSize, nullptr);
    return picture;
}

// Over a dark ground, as the program's views show it.
QColor const kGround(40, 40, 48);

QImage overlay(Source& source, QSize size = QSize(320, 240))
{
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(kGround);
    QPainter painter(&picture);
    source.drawForUser(&painter, picture.rect());
    return picture;
}

int colourCount(QImage const& picture)
{
    std::set<QRgb> colours;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            colours.insert(picture.pixel(x, y));
    return int(colours.size());
}

// Nothing but the picture's first colour (the ground it was filled with).
bool blank(QImage const& picture)
{
    return colourCount(picture) == 1;
}

// Files that do not play: failed, noise in the layer, the movie's own text for the user.
TEST(MovieSourceFailures, NoiseAndTheMoviesText)
{
    QString const text = moviePath(QStringLiteral("notes.mp4"));
    {
        QFile file(text);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("a shopping list, not a movie\n");
    }
    // A movie written with its index at the end, cut at a tenth, has no index: it cannot be opened. The same movie
    // with its index first, cut there, has its index and no pictures behind it, and a picture track without a
    // single sample is no better: both fail the same way instead of loading for ever.
    files::MovieSpec spec;
    spec.seconds = 2.0;
    spec.audio = files::Audio::Tone;
    QString const indexLast =
        cutMovie(moviePath(QStringLiteral("index-last.mp4"), &spec), QStringLiteral("index-last-tenth.mp4"), 1);
    QString const indexFirst = cutMovie(servedMovie(), QStringLiteral("index-first-tenth.mp4"), 1);
    QString const noPictures = moviePath(QStringLiteral("no-pictures.mkv"));
    test_support::audio_files::make(
        noPictures, {"-i", servedMovie(), "-map", "0:v", "-map", "0:a", "-c", "copy", "-bsf:v", "noise=drop=1"});
    QString const unparsed = QStringLiteral("File failed to parse.");
    struct Case
    {
        QString path;
        QString message;
        char const* picture;
    } const cases[] = {
        {moviePath(QStringLiteral("missing.mp4")), QStringLiteral("Movie file does not exist."), "movie_missing"},
        {text, QStringLiteral("Movie file format not recognized."), "movie_not_a_movie"},
        {indexLast, unparsed, "movie_cut_before_its_index"},
        {indexFirst, unparsed, "movie_cut_after_its_index"},
        {noPictures, unparsed, "movie_without_pictures"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.picture);
        QSharedPointer<MovieSource> const source = makeSource(c.path);
        ASSERT_TRUE(waitFor([&] { return source->state() != Source::Loading; }));
        EXPECT_EQ(source->state(), Source::Failed);
        EXPECT_EQ(source->errorMessage(), c.message);
        EXPECT_GT(colourCount(drawn(*source)), 20) << "noise";
        QImage const user = overlay(*source);
        EXPECT_FALSE(blank(user)) << "the text is drawn";
        test_support::keepPicture(user, QString::fromLatin1(c.picture));
        EXPECT_EQ(source->currentFrame(), nullptr);
        EXPECT_EQ(source->position(), 0.0f);
    }
}

// A playing movie: ready, nothing drawn before a picture plays, then the picture whose sound was read, through the
// layer's crop.
TEST(MovieSourcePlayback, DrawsThePictureBeingHeardThroughTheCrop)
{
    QSharedPointer<MovieSource> const source = makeSource(twoSecondMovie(), QRectF(0.5, 0, 0.5, 1));
    ASSERT_TRUE(waitFor([&] { return source->state() != Source::Loading; }));
    ASSERT_EQ(source->state(), Source::Ready);
    EXPECT_TRUE(source->hasAudio());
    EXPECT_EQ(source->frameSize(), QSize(320, 240));
    EXPECT_NEAR(double(source->duration()), 2000.0, 50.0);
    EXPECT_TRUE(blank(drawn(*source))) << "no picture yet";
    EXPECT_TRUE(source->errorMessage().isEmpty());

    std::vector<float> sound(1764 * 2 * 3);
    source->readAudio(sound.data(), 1764 * 3);
    auto const frame = source->currentFrame();
    ASSERT_TRUE(frame);
    auto const* image = dynamic_cast<core::media::ImageSample const*>(frame.get());
    ASSERT_TRUE(image);
    EXPECT_EQ(files::frameNumber(image->image()), 2);
    QSizeF sourceSize;
    QImage const picture = drawn(*source, QSize(160, 240), &sourceSize);
    EXPECT_EQ(sourceSize, QSizeF(160, 240));
    EXPECT_FALSE(blank(picture));
    test_support::keepPicture(picture, QStringLiteral("movie_right_half"));

    source->setCroppedRect(QRectF(0, 0, 1, 1));
    EXPECT_EQ(source->croppedRect(), QRectF(0, 0, 1, 1));
    drawn(*source, QSize(320, 240), &sourceSize);
    EXPECT_EQ(sourceSize, QSizeF(320, 240));

    source->pause();
    EXPECT_TRUE(source->isPaused());
    source->play();
    EXPECT_FALSE(source->isPaused());
}

// Sound read faster than the pictures decode: the movie buffers, the user sees the loading animation while the last
// picture stays in the layer.
TEST(MovieSourcePlayback, LoadingAnimationWhileBuffering)
{
    QSharedPointer<MovieSource> const source = makeSource(twoSecondMovie());
    ASSERT_TRUE(waitFor([&] { return source->state() == Source::Ready; }));
    // Ready means the tracks are open, not that a picture is decoded yet: the first picture plays before the
    // queue is read out.
    std::vector<float> more(1764 * 2);
    ASSERT_TRUE(waitFor([&] {
        source->readAudio(more.data(), 1764);
        return !blank(drawn(*source));
    }));
    std::vector<float> sound(1764 * 2 * 30);
    source->readAudio(sound.data(), 1764 * 30);
    ASSERT_TRUE(waitFor(
        [&] {
            if (!blank(overlay(*source)))
                return true;
            source->readAudio(more.data(), 1764);
            return false;
        },
        3s))
        << "no loading animation";
    QImage const user = overlay(*source);
    test_support::keepPicture(user, QStringLiteral("movie_buffering"));
    EXPECT_FALSE(blank(drawn(*source)));
}

// A layer's player over the movie, its clocks at real time: the mixer reads 10 ms blocks, the engine ticks every
// 100 ms, the creation queue every 50 ms. Every 10 ms, `seen` gets the number of the picture shown (-1 for none).
struct LayerRun
{
    std::vector<int> seen;
    int sources = 0;
    // Of the source shown at the end of the run.
    float position = 0.0f;
};

LayerRun playInLayer(QString const& path, core::video::player::IPlayer::LoopingMode mode,
                     std::chrono::milliseconds length, std::function<bool(LayerRun const&)> const& done = {})
{
    test_support::NeutralCore core;
    core::video::player::Player player(&core);
    auto const start = std::chrono::steady_clock::now();
    auto const now = [start] {
        return std::int64_t(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
    };
    player.transition().setDuration(0ms);
    player.setClock(now);
    player.factoryQueue().setClock(now);
    player.setLoopingMode(mode);
    player.playlist()->clear();
    player.playlist()->pushSource(QSharedPointer<info::Info>(new info::MovieInfo(path)));
    player.activateItem(player.playlist()->orderedIdentifiers().back());

    LayerRun run;
    Source* last = nullptr;
    std::vector<float> block(441 * 2);
    std::int64_t nextQueueTick = 0;
    std::int64_t nextEngineTick = 0;
    for (std::int64_t t = now(); t < length.count(); t = now()) {
        if (t >= nextQueueTick) {
            player.onSwitchTimerTick();
            player.factoryQueue().onTimerTick();
            nextQueueTick = t + 50;
        }
        if (t >= nextEngineTick) {
            player.onTimerTick(100);
            nextEngineTick = t + 100;
        }
        QCoreApplication::processEvents();
        player.readAudio(block.data(), 441);
        QSharedPointer<Source> const current = player.currentSource();
        if (current && current.data() != last && current->type() == info::Type::Movie) {
            last = current.data();
            ++run.sources;
        }
        auto const frame = current ? current->currentFrame() : nullptr;
        auto const* image = dynamic_cast<core::media::ImageSample const*>(frame.get());
        run.seen.push_back(image ? files::frameNumber(image->image()) : -1);
        run.position = current ? current->position() : 0.0f;
        if (done && done(run))
            break;
        std::this_thread::sleep_until(start + std::chrono::milliseconds(t + 10 - t % 10));
    }
    return run;
}

// Looping one item: the picture counter wraps 49 -> 0 three times, at about 2, 4 and 6 s, and each pass shows
// every picture. The run ends at the third wrap and may take up to 10 s: on a loaded machine only two wraps
// once fitted into 7 s.
TEST(MovieSourceLayer, LoopingOneWrapsAndPassesWhole)
{
    int wraps = 0;
    LayerRun const run =
        playInLayer(twoSecondMovie(), core::video::player::IPlayer::One, 10000ms, [&wraps](LayerRun const& r) {
            std::size_t const n = r.seen.size();
            if (n >= 2 && r.seen[n - 1] == 0 && r.seen[n - 2] != 0) {
                // A wrap: the previous picture number was the last one.
                for (std::size_t i = n - 1; i-- > 0;)
                    if (r.seen[i] >= 0 && r.seen[i] != 0) {
                        wraps += r.seen[i] == 49;
                        break;
                    }
            }
            return wraps >= 3;
        });
    EXPECT_GE(wraps, 3);
    // The second pass (after the first wrap up to the second) holds every number.
    std::vector<std::set<int>> passes(1);
    int previous = -1;
    for (int const number : run.seen) {
        if (number < 0)
            continue;
        if (number < previous)
            passes.emplace_back();
        passes.back().insert(number);
        previous = number;
    }
    ASSERT_GE(passes.size(), 3u);
    for (std::size_t p = 1; p + 1 < passes.size(); ++p)
        EXPECT_EQ(passes[p].size(), 50u) << "pass " << p;
}

// Without looping the last picture stays and the player moves on to nothing more: one source, ending on 49.
TEST(MovieSourceLayer, WithoutLoopingTheLastPictureStays)
{
    LayerRun const run = playInLayer(twoSecondMovie(), core::video::player::IPlayer::Off, 4500ms);
    ASSERT_FALSE(run.seen.empty());
    EXPECT_EQ(run.seen.back(), 49);
    EXPECT_EQ(run.position, 1.0f);
    EXPECT_EQ(run.sources, 1);
    std::set<int> const numbers(run.seen.begin(), run.seen.end());
    for (int n = 0; n < 50; ++n)
        EXPECT_TRUE(numbers.count(n)) << "picture " << n;
}

// A file cut after its first pictures plays to the cut and ends there, without hanging: a Matroska file cut in the
// middle, and a movie with its index first cut at six tenths (the index promises pictures past the cut).
TEST(MovieSourcePlayback, TruncatedFilePlaysToTheCut)
{
    files::MovieSpec spec;
    spec.seconds = 2.0;
    spec.audio = files::Audio::Tone;
    struct Case
    {
        char const* name;
        QString path;
    } const cases[] = {
        {"Matroska cut at half", cutMovie(moviePath(QStringLiteral("whole.mkv"), &spec), QStringLiteral("cut.mkv"), 5)},
        {"index first, cut at six tenths", cutMovie(servedMovie(), QStringLiteral("index-first-six-tenths.mp4"), 6)},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        QSharedPointer<MovieSource> const source = makeSource(c.path);
        ASSERT_TRUE(waitFor([&] { return source->state() != Source::Loading; }));
        ASSERT_EQ(source->state(), Source::Ready);
        std::vector<float> block(1764 * 2);
        int last = -1;
        bool ended = waitFor(
            [&] {
                source->readAudio(block.data(), 1764);
                auto const* image = dynamic_cast<core::media::ImageSample const*>(source->currentFrame().get());
                if (image)
                    last = std::max(last, files::frameNumber(image->image()));
                return source->position() >= 1.0f;
            },
            15s);
        EXPECT_GT(last, 5);
        EXPECT_LT(last, 49);
        EXPECT_TRUE(ended || source->state() != Source::Ready) << "stuck at picture " << last;
        EXPECT_TRUE(source->errorMessage().isEmpty());
    }
}

} // namespace movie_source_test
