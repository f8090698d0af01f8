// The video thread's own call per frame, core::video::box::Collection::render, timed on a real box collection at
// 1920 x 1080 on the software back-end with its render threads set to 1 and to 4, next to ffmpeg composing the same
// picture in one filter graph on one thread and libyuv called directly on 1 and 4 threads, in interleaved rounds:
//
//   a. a full-frame layer (a picture file) and one half-size picture-in-picture (another picture file);
//   b. eight half-size pictures-in-picture over a full-frame layer of the blank source;
//   c. a crossfade between two scenes, each a full-frame layer of one of the picture files;
//   d. the same crossfade between the same pixels saved as PNG files with an alpha channel that is opaque everywhere;
//   e. a crossfade between two PNG pictures with real transparency, each over its scene's opaque black;
//   f. a full-frame layer of a green-screen picture keyed by the chroma key, with the first picture as its virtual
//      background behind it (the real path only: neither ffmpeg nor libyuv keys).
//
// Every case's frame from the collection is compared with a picture libyuv composes from the same files, before
// and after the timed rounds; a difference beyond a few levels ends the run with a failure. The keyed frame is
// checked against its two pictures instead: the background where the screen was, the figure where it stood.
//
//     vz_composition_bench [rounds, default 3] [frames per round, default 30] [ffmpeg frames, default 10]
//
// ffmpeg runs three times its frames for every case but the eight pictures-in-picture.
//
// A plain timing program, like the frame clock's. The collection runs in two child processes of this program, one
// per thread count, since the back-end's render threads are made once per process for the cores it may use. Their
// settings stores live in temporary folders, never in the user's own.

#include "bench/ffmpeg_cpu.h"
#include "bench/percentile.h"
#include "bench/temporary_home.h"
#include "libcore/media/image_sample.h"
#include "libcore/misc/thread_context.h"
#include "libcore/video/box/box.h"
#include "libcore/video/box/collection.h"
#include "libcore/video/chromakey/chromakey.h"
#include "libcore/video/helpers/band_pool.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/player/player.h"
#include "libcore/video/player/playlist.h"
#include "libcore/video/render/cpu_context.h"
#include "libcore/video/source/factory_queue.h"
#include "libcore/video/source/info/blank_info.h"
#include "libcore/video/source/info/image_info.h"
#include "libcore/video/source/source.h"
#include "libcore/video/transition/transition.h"
#include "libcore/video/virtual_background/virtual_background.h"
#include "tests/support/green_key_settings.h"
#include "tests/support/neutral_core.h"
#include "tests/support/player_source.h"

#include <libyuv/planar_functions.h>
#include <libyuv/scale_argb.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QSharedPointer>
#include <QStringList>
#include <QTemporaryDir>

#include <sched.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kPipWidth = kWidth / 2;
constexpr int kPipHeight = kHeight / 2;
constexpr int kFfmpegRate = 30;
constexpr int kFfmpegWarmUpFrames = 2;
// The blank source's colour, opaque.
constexpr std::uint32_t kBlank = 0xff204060u;

enum class Case
{
    Pip,
    EightPips,
    Crossfade,
    CrossfadeOpaqueAlpha,
    CrossfadeTranslucent,
    KeyedBackground
};

struct CaseInfo
{
    Case id;
    char const* key;
    char const* title;
};

CaseInfo const kCases[] = {
    {Case::Pip, "pip", "full layer + half-size PiP"},
    {Case::EightPips, "pips8", "8 half-size PiPs over a full layer"},
    {Case::Crossfade, "crossfade", "crossfade between two scenes"},
    {Case::CrossfadeOpaqueAlpha, "fade-alpha", "crossfade, pictures with an opaque alpha"},
    {Case::CrossfadeTranslucent, "fade-translucent", "crossfade, translucent pictures"},
    {Case::KeyedBackground, "keyed", "keyed layer with a virtual background"},
};

// The cases that ffmpeg and libyuv compose as well.
bool hasContenders(Case c)
{
    return c != Case::KeyedBackground;
}

bool isFade(Case c)
{
    return c == Case::Crossfade || c == Case::CrossfadeOpaqueAlpha || c == Case::CrossfadeTranslucent;
}

// The two pictures a crossfade goes between (see makePicture).
struct FadePair
{
    int first;
    int second;

    int at(int which) const { return which == 0 ? first : second; }
};

FadePair fadePairOf(Case c)
{
    if (c == Case::CrossfadeOpaqueAlpha)
        return {2, 3};
    if (c == Case::CrossfadeTranslucent)
        return {4, 5};
    return {0, 1};
}

// Largest difference of any byte allowed between the collection's frame and the reference. Pictures-in-picture are
// scaled to exactly half size: both sides take the mean of each 2 x 2 block, and where Qt's bilinear sampling does
// it instead of libyuv it truncates rather than rounds (up to 2 levels). The crossfade's blend rounds differently in
// Qt and in libyuv's interpolation (1 level), and its weight is read back from the frame itself, to the nearest
// 256th.
// Away from the figure's edge the keyed frame is the figure's and the background's own pixels; 1 level is left for
// a key that rounds its opaque alpha.
int toleranceOf(Case c)
{
    if (c == Case::KeyedBackground)
        return 1;
    return isFade(c) ? 3 : 2;
}

// ----- the pictures --------------------------------------------------------------------------------------------

constexpr int kPictureCount = 7;
// The green-screen picture of the keyed case.
constexpr int kGreenScreen = 6;
// Where the green-screen picture's figure stands; the rest of it is pure green.
QRect const kFigure(640, 270, 640, 540);

// The figure's colours: graded, with noise, and far from green everywhere.
QRgb figureColour(int x, int y, std::uint32_t& state)
{
    state = state * 1664525u + 1013904223u;
    int const noise = int(state >> 27) - 16;
    return qRgb(std::clamp(160 + x / 16 + noise, 0, 255), std::clamp(40 + y / 12, 0, 255),
                std::clamp(200 - x / 12 + noise, 0, 255));
}

// Opaque gradients with noise, different in every channel between the two of a pair, so that a wrong pixel, a
// misplaced or wrongly scaled picture and a wrong crossfade weight all show. Pictures 0 and 1 are BMP files, 2 and 3
// the same pixels as PNG files with an alpha channel of 255 everywhere, 4 and 5 the same colours as PNG files with
// an alpha that runs from fully transparent to opaque across (4) and down (5) the picture, with noise.
QImage makePicture(int which)
{
    QImage picture(kWidth, kHeight, QImage::Format_ARGB32);
    if (which == kGreenScreen) {
        picture.fill(qRgb(0, 255, 0));
        std::uint32_t state = 424242u;
        for (int y = kFigure.top(); y <= kFigure.bottom(); ++y) {
            for (int x = kFigure.left(); x <= kFigure.right(); ++x)
                picture.setPixel(x, y, figureColour(x, y, state));
        }
        return picture;
    }
    int const colours = which % 2;
    std::uint32_t state = 12345u + 7919u * std::uint32_t(colours);
    for (int y = 0; y < kHeight; ++y) {
        auto* const line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < kWidth; ++x) {
            state = state * 1664525u + 1013904223u;
            int const noise = int(state >> 26) - 32;
            int const across = x * 255 / (kWidth - 1);
            int const down = y * 255 / (kHeight - 1);
            QRgb const colour = colours == 0 ? qRgb(across, down, std::clamp(128 + 2 * noise, 0, 255))
                                             : qRgb(255 - down, std::clamp(96 + 2 * noise, 0, 255), across);
            int alpha = 255;
            if (which >= 4)
                alpha = std::clamp((colours == 0 ? across : down) * 3 / 2 - 64 + noise, 0, 255);
            line[x] = (colour & 0xffffffu) | (QRgb(alpha) << 24);
        }
    }
    return picture;
}

QString picturePath(QString const& folder, int which)
{
    char const* const names[kPictureCount] = {"first.bmp",        "second.bmp",      "first-alpha.png",
                                              "second-alpha.png", "first-clear.png", "second-clear.png",
                                              "green-screen.bmp"};
    return folder + '/' + QLatin1String(names[which]);
}

struct Pictures
{
    // As decoded, premultiplied.
    std::vector<QImage> files;
    // Each laid over a box's opaque black canvas: what a scene of it shows.
    std::vector<QImage> scenes;

    QImage const& at(int which) const { return files[std::size_t(which)]; }
    QImage const& sceneOf(int which) const { return scenes[std::size_t(which)]; }
    QImage const& first() const { return files[0]; }
};

// The opaque black a box's canvas is cleared to, a picture's height of it.
QImage const& blackCanvas()
{
    static QImage const black = [] {
        QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
        image.fill(0xff000000u);
        return image;
    }();
    return black;
}

Pictures loadPictures(QString const& folder)
{
    Pictures pictures;
    for (int which = 0; which < kPictureCount; ++which) {
        QImage const read(picturePath(folder, which));
        if (read.size() != QSize(kWidth, kHeight))
            throw std::runtime_error("the pictures could not be read back");
        // The PNG cases are about pictures that carry an alpha channel.
        if (which >= 2 && which < kGreenScreen && !read.hasAlphaChannel())
            throw std::runtime_error("a PNG picture was read back without its alpha channel");
        pictures.files.push_back(read.convertToFormat(QImage::Format_ARGB32_Premultiplied));
        QImage scene(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
        QImage const& black = blackCanvas();
        libyuv::ARGBBlend(pictures.files.back().constBits(), int(pictures.files.back().bytesPerLine()),
                          black.constBits(), int(black.bytesPerLine()), scene.bits(), int(scene.bytesPerLine()), kWidth,
                          kHeight);
        pictures.scenes.push_back(std::move(scene));
    }
    return pictures;
}

// What each case shows, in drawing order over its full-frame layer: the place of each picture-in-picture and the
// picture it shows. Every edge lies on a whole pixel, in the layer's normalised geometry too.
struct Pip
{
    QRect rect;
    int picture;
};

std::vector<Pip> pipsOf(Case c)
{
    if (c == Case::Pip)
        return {{QRect(960, 540, kPipWidth, kPipHeight), 1}};
    if (c == Case::EightPips) {
        std::vector<Pip> pips;
        int const columns[] = {0, 240, 720, 960};
        for (int i = 0; i < 8; ++i)
            pips.push_back({QRect(columns[i % 4], (i / 4) * kPipHeight, kPipWidth, kPipHeight), (i + 1) % 2});
        return pips;
    }
    return {};
}

// ----- libyuv doing the same, and the reference ----------------------------------------------------------------

// The calling thread and threads - 1 of its own, each given one horizontal band of the frame per job.
class RowThreads
{
public:
    explicit RowThreads(int threads) : m_threads(std::max(1, threads))
    {
        for (int index = 1; index < m_threads; ++index)
            m_workers.emplace_back([this, index] { loop(index); });
    }

    ~RowThreads()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        for (std::thread& worker : m_workers)
            worker.join();
    }

    RowThreads(RowThreads const&) = delete;
    RowThreads& operator=(RowThreads const&) = delete;

    int threads() const { return m_threads; }

    // band(index, count) for every index, the calling thread taking band 0.
    void run(std::function<void(int, int)> const& band)
    {
        if (m_threads == 1) {
            band(0, 1);
            return;
        }
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_job = &band;
            m_pending = m_threads - 1;
            ++m_generation;
        }
        m_wake.notify_all();
        band(0, m_threads);
        std::unique_lock<std::mutex> lock(m_mutex);
        m_done.wait(lock, [this] { return m_pending == 0; });
    }

private:
    void loop(int index)
    {
        std::uint64_t seen = 0;
        for (;;) {
            std::function<void(int, int)> const* job = nullptr;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_wake.wait(lock, [&] { return m_stop || m_generation != seen; });
                if (m_stop)
                    return;
                seen = m_generation;
                job = m_job;
            }
            (*job)(index, m_threads);
            std::lock_guard<std::mutex> lock(m_mutex);
            if (--m_pending == 0)
                m_done.notify_one();
        }
    }

    int const m_threads;
    std::vector<std::thread> m_workers;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    std::function<void(int, int)> const* m_job = nullptr;
    std::uint64_t m_generation = 0;
    int m_pending = 0;
    bool m_stop = false;
};

// The rows [top, bottom) of a case's frame, composed straight from the pictures: the full-frame layer copied (or
// the blank colour filled), each picture-in-picture scaled with libyuv's box filter into a picture of its own and
// blended over; the crossfade as one interpolation of the two pictures, weight fraction / 256 for the second. Each
// translucent picture is first blended over the scene's black into a picture of its own (scaled[0] and scaled[1]).
void composeRows(Case c, Pictures const& pictures, std::vector<QImage>& scaled, QImage& out, int top, int bottom,
                 int fraction, int outgoing)
{
    int const rows = bottom - top;
    if (rows <= 0)
        return;
    int const stride = int(out.bytesPerLine());
    if (isFade(c)) {
        FadePair const pair = fadePairOf(c);
        QImage const* from = &pictures.at(pair.at(outgoing));
        QImage const* to = &pictures.at(pair.at(1 - outgoing));
        if (c == Case::CrossfadeTranslucent) {
            QImage const& black = blackCanvas();
            for (int i = 0; i < 2; ++i) {
                QImage const& picture = i == 0 ? *from : *to;
                libyuv::ARGBBlend(picture.constScanLine(top), int(picture.bytesPerLine()), black.constScanLine(top),
                                  int(black.bytesPerLine()), scaled[std::size_t(i)].scanLine(top),
                                  int(scaled[std::size_t(i)].bytesPerLine()), kWidth, rows);
            }
            from = &scaled[0];
            to = &scaled[1];
        }
        libyuv::ARGBInterpolate(from->constScanLine(top), int(from->bytesPerLine()), to->constScanLine(top),
                                int(to->bytesPerLine()), out.scanLine(top), stride, kWidth, rows, fraction);
        return;
    }
    if (c == Case::Pip)
        libyuv::ARGBCopy(pictures.first().constScanLine(top), int(pictures.first().bytesPerLine()), out.scanLine(top),
                         stride, kWidth, rows);
    else
        libyuv::ARGBRect(out.bits(), stride, 0, top, kWidth, rows, kBlank);
    std::vector<Pip> const pips = pipsOf(c);
    for (std::size_t i = 0; i < pips.size(); ++i) {
        QRect const& rect = pips[i].rect;
        int const from = std::max(top, rect.top());
        int const to = std::min(bottom, rect.bottom() + 1);
        if (from >= to)
            continue;
        QImage const& source = pictures.at(pips[i].picture);
        QImage& picture = scaled[i];
        libyuv::ARGBScaleClip(source.constBits(), int(source.bytesPerLine()), kWidth, kHeight, picture.bits(),
                              int(picture.bytesPerLine()), kPipWidth, kPipHeight, 0, from - rect.top(), kPipWidth,
                              to - from, libyuv::kFilterBox);
        libyuv::ARGBBlend(picture.constScanLine(from - rect.top()), int(picture.bytesPerLine()),
                          out.constScanLine(from) + 4 * rect.left(), stride, out.scanLine(from) + 4 * rect.left(),
                          stride, kPipWidth, to - from);
    }
}

// One case composed with libyuv on a number of threads, each taking a band of whole rows.
class YuvComposer
{
public:
    YuvComposer(Case c, Pictures const& pictures, RowThreads& threads)
        : m_case(c), m_pictures(pictures), m_threads(threads),
          m_out(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied)
    {
        m_out.fill(0);
        for (std::size_t i = 0; i < pipsOf(c).size(); ++i)
            m_scaled.emplace_back(kPipWidth, kPipHeight, QImage::Format_ARGB32_Premultiplied);
        if (c == Case::CrossfadeTranslucent)
            for (int i = 0; i < 2; ++i)
                m_scaled.emplace_back(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    }

    // The crossfade halfway, from the first picture to the second.
    QImage const& compose(int fraction = 128, int outgoing = 0)
    {
        m_threads.run([&](int band, int count) {
            composeRows(m_case, m_pictures, m_scaled, m_out, kHeight * band / count, kHeight * (band + 1) / count,
                        fraction, outgoing);
        });
        return m_out;
    }

private:
    Case const m_case;
    Pictures const& m_pictures;
    RowThreads& m_threads;
    QImage m_out;
    std::vector<QImage> m_scaled;
};

struct Difference
{
    int largest = 0;
    long long over = 0;
    QPoint where;
};

Difference compareFrames(QImage const& got, QImage const& want, int tolerance)
{
    Difference difference;
    for (int y = 0; y < want.height(); ++y) {
        std::uint8_t const* const a = got.constScanLine(y);
        std::uint8_t const* const b = want.constScanLine(y);
        for (int i = 0; i < 4 * want.width(); ++i) {
            int const d = std::abs(int(a[i]) - int(b[i]));
            if (d > difference.largest) {
                difference.largest = d;
                difference.where = QPoint(i / 4, y);
            }
            if (d > tolerance)
                ++difference.over;
        }
    }
    return difference;
}

// The weight of the incoming picture that best explains a crossfade frame, least squares over a sample of the
// colour bytes.
double fadeWeight(QImage const& frame, QImage const& from, QImage const& to)
{
    double along = 0;
    double square = 0;
    for (int y = 1; y < kHeight; y += 7) {
        std::uint8_t const* const f = frame.constScanLine(y);
        std::uint8_t const* const a = from.constScanLine(y);
        std::uint8_t const* const b = to.constScanLine(y);
        for (int i = 0; i < 4 * kWidth; i += 5) {
            if (i % 4 == 3)
                continue;
            double const span = double(b[i]) - double(a[i]);
            along += (double(f[i]) - double(a[i])) * span;
            square += span * span;
        }
    }
    return square > 0 ? along / square : 0;
}

// ----- the collection, in a child process per thread count -----------------------------------------------------

class BenchCore : public test_support::NeutralCore
{
public:
    core::video::box::ICollection* boxCollection() override { return m_collection; }
    QSize frameSize() const override { return QSize(kWidth, kHeight); }
    // The software engine's: the virtual background's picture is made through its factory.
    core::video::render::IContext* uiContext() const override { return &m_uiContext; }

    core::video::box::ICollection* m_collection = nullptr;
    mutable core::video::render::CpuContext m_uiContext;
};

// A collection of its own in the settings store, loaded as the program loads its one; the other scenes' thumbnails
// are drawn on the first frame only.
struct Scenes
{
    Scenes()
    {
        core.m_collection = &collection;
        collection.initIntoSettings();
        collection.loadFromSettings();
        collection.setThumbnailClock([] { return std::int64_t(0); });
    }

    core::video::box::Box* scene(std::size_t index)
    {
        return dynamic_cast<core::video::box::Box*>(collection.boxAtIndex(index));
    }

    BenchCore core;
    core::video::box::Collection collection{&core};
};

// Makes the source the layer's current one and waits until it is ready, ticking the player's clocks by hand (which
// then stand still: nothing switches while the frames are timed).
void show(core::video::layer::ILayer& layer, QSharedPointer<core::video::source::info::Info> const& info,
          core::video::source::info::Type type)
{
    core::video::player::Player& player = *layer.player();
    auto const shown = [&] {
        auto const source = player.currentSource();
        return source && source->type() == type && source->state() == core::video::source::Source::Ready;
    };
    // 4,000 ticks 5 ms apart: 20 s at least for the picture to load.
    if (!test_support::showSource(player, info, shown, 4000, std::chrono::milliseconds(5)))
        throw std::runtime_error("a layer's source did not become ready");
}

void showPicture(core::video::layer::ILayer& layer, QString const& path)
{
    show(layer, QSharedPointer<core::video::source::info::ImageInfo>::create(path),
         core::video::source::info::Type::Image);
}

QRectF normalised(QRect const& rect)
{
    return QRectF(double(rect.x()) / kWidth, double(rect.y()) / kHeight, double(rect.width()) / kWidth,
                  double(rect.height()) / kHeight);
}

using FramePtr = std::shared_ptr<core::media::ImageSample>;

// One case in a collection of its own, composed as the video thread composes it.
class RealCase
{
public:
    RealCase(Case c, QString const& folder, int frames) : m_case(c)
    {
        using core::video::source::info::BlankInfo;
        core::video::box::Box* const first = m_scenes.scene(0);
        if (!first || first->layerCount() != 1)
            throw std::runtime_error("the collection did not start with one scene of one layer");
        if (isFade(c)) {
            if (m_scenes.collection.createBoxAtIndex(1) < 0 || !m_scenes.scene(1))
                throw std::runtime_error("no second scene");
            showPicture(*first->layers().front(), picturePath(folder, fadePairOf(c).first));
            showPicture(*m_scenes.scene(1)->layers().front(), picturePath(folder, fadePairOf(c).second));
            m_ids[0] = m_scenes.collection.idAtIndex(0);
            m_ids[1] = m_scenes.collection.idAtIndex(1);
            // The scene that is not live stays edited, so that its source keeps running between the fades.
            m_scenes.collection.editBoxWithID(m_ids[1]);
            m_duration = std::max<qint64>(1500, qint64(frames) * 30);
            m_scenes.collection.transition()->setType(core::video::transition::Type::Crossfade);
            m_scenes.collection.transition()->setDuration(std::chrono::milliseconds(m_duration));
        } else if (c == Case::KeyedBackground) {
            core::video::layer::ILayer& layer = *first->layers().front();
            showPicture(layer, picturePath(folder, kGreenScreen));
            core::video::chromakey::Chromakey& key = *layer.chromakey();
            key.installAlgorithmSettings(std::make_shared<test_support::GreenKeySettings>());
            key.setSetupMode(core::video::chromakey::SetupMode::picker);
            // As the virtual background panel sets it: the picture replaces what the chroma key takes away.
            core::video::virtual_background::VirtualBackground& background = *layer.virtualBackground();
            background.setUseChromakey(true);
            background.setMode(core::video::virtual_background::Replace);
            // The picture as it is: a blurred one (the panel's first choice) would be a case of its own.
            background.setBackgroundImageBlurred(false);
            background.setBackground(picturePath(folder, 0));
            background.enable();
            if (!key.isEnabled() || !key.currentBackgroundSample())
                throw std::runtime_error("the virtual background did not key the layer over its picture");
        } else {
            if (c == Case::Pip)
                showPicture(*first->layers().front(), picturePath(folder, 0));
            else
                show(*first->layers().front(), QSharedPointer<BlankInfo>::create(QColor::fromRgba(kBlank)),
                     core::video::source::info::Type::Blank);
            for (Pip const& pip : pipsOf(c)) {
                auto const layer = first->createLayer();
                if (!layer)
                    throw std::runtime_error("no layer for a picture-in-picture");
                layer->setGeometryIfAllowed(normalised(pip.rect));
                if (layer->geometry() != normalised(pip.rect))
                    throw std::runtime_error("a picture-in-picture did not take its place");
                showPicture(*layer, picturePath(folder, pip.picture));
            }
        }
        // The first frames make the boxes' canvases and the pool's frames.
        for (int i = 0; i < 3; ++i)
            render();
    }

    // Milliseconds per frame, the mean over the frames.
    double time(int frames)
    {
        if (isFade(m_case))
            prepareFade(frames);
        std::int64_t total = 0;
        for (int i = 0; i < frames; ++i) {
            auto const start = std::chrono::steady_clock::now();
            FramePtr const frame = render();
            total +=
                std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
            if (!frame)
                throw std::runtime_error("the collection published no frame");
            m_threadContext.processEvents();
        }
        if (isFade(m_case) && m_fadeClock.elapsed() >= m_duration * 9 / 10)
            throw std::runtime_error("the crossfade came near its end while the frames were timed");
        return double(total) / 1e6 / double(frames);
    }

    // An empty text when the frame is the reference's, else what differs.
    std::string check(Pictures const& pictures, std::string* detail)
    {
        RowThreads one(1);
        YuvComposer reference(m_case, pictures, one);
        int const tolerance = toleranceOf(m_case);
        QImage want;
        FramePtr frame;
        char text[200];
        if (isFade(m_case)) {
            prepareFade(1);
            double const before = double(m_fadeClock.elapsed()) / double(m_duration);
            frame = render();
            double const after = double(m_fadeClock.elapsed()) / double(m_duration);
            if (!frame)
                return "the collection published no frame";
            int const outgoing = 1 - m_live;
            FadePair const pair = fadePairOf(m_case);
            double const weight = fadeWeight(frame->image(), pictures.sceneOf(pair.at(outgoing)),
                                             pictures.sceneOf(pair.at(1 - outgoing)));
            // The engine's progress is its own clock's; ours was read just before and after the frame.
            if (weight < before - 0.02 || weight > after + 0.02) {
                std::snprintf(text, sizeof text, "the crossfade's weight %.3f is not its progress %.3f to %.3f", weight,
                              before, after);
                return text;
            }
            want = reference.compose(int(std::lround(weight * 256)), outgoing);
            std::snprintf(text, sizeof text, "progress %.3f, ", weight);
            *detail = text;
        } else if (m_case == Case::KeyedBackground) {
            frame = render();
            if (!frame)
                return "the collection published no frame";
            want = keyedReference(pictures);
        } else {
            frame = render();
            if (!frame)
                return "the collection published no frame";
            want = reference.compose();
        }
        QImage got = frame->image();
        if (got.size() != want.size() || got.depth() != 32)
            return "the frame is not a 32-bit frame of the size asked for";
        if (m_case == Case::KeyedBackground)
            got = outsideKeyEdge(got);
        Difference const difference = compareFrames(got, want, tolerance);
        std::snprintf(text, sizeof text, "largest difference %d (allowed %d)", difference.largest, tolerance);
        *detail += text;
        if (difference.over > 0) {
            std::snprintf(text, sizeof text,
                          "%lld bytes differ by more than %d from the reference, the largest by %d "
                          "at %d,%d",
                          difference.over, tolerance, difference.largest, difference.where.x(), difference.where.y());
            return text;
        }
        return {};
    }

private:
    // The figure over the background, and the band along the figure's edge, where the key's blur mixes the two,
    // cleared (see outsideKeyEdge).
    static QImage keyedReference(Pictures const& pictures)
    {
        QImage want = pictures.first().copy();
        QImage const green = pictures.at(kGreenScreen);
        for (int y = kFigure.top(); y <= kFigure.bottom(); ++y)
            std::copy_n(reinterpret_cast<QRgb const*>(green.constScanLine(y)) + kFigure.left(), kFigure.width(),
                        reinterpret_cast<QRgb*>(want.scanLine(y)) + kFigure.left());
        return outsideKeyEdge(want);
    }

    // The frame with the 12 pixels either side of the figure's edge cleared.
    static QImage outsideKeyEdge(QImage frame)
    {
        QPainter painter(&frame);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        QRect const outer = kFigure.adjusted(-12, -12, 12, 12);
        QRect const inner = kFigure.adjusted(12, 12, -12, -12);
        painter.fillRect(QRect(outer.left(), outer.top(), outer.width(), inner.top() - outer.top()), Qt::transparent);
        painter.fillRect(QRect(outer.left(), inner.bottom() + 1, outer.width(), outer.bottom() - inner.bottom()),
                         Qt::transparent);
        painter.fillRect(QRect(outer.left(), outer.top(), inner.left() - outer.left(), outer.height()),
                         Qt::transparent);
        painter.fillRect(QRect(inner.right() + 1, outer.top(), outer.right() - inner.right(), outer.height()),
                         Qt::transparent);
        return frame;
    }

    FramePtr render() { return m_scenes.collection.render(&m_threadContext, QSize(kWidth, kHeight), &m_context); }

    // A crossfade that is between a fifth and nine tenths of the way, with room for the frames at the pace seen.
    void prepareFade(int frames)
    {
        qint64 const needed = qint64(frames * m_msPerFrame) + 20;
        if (m_fading && m_fadeClock.elapsed() + needed < m_duration * 8 / 10)
            return;
        if (m_fading) {
            while (m_fadeClock.elapsed() < m_duration + 20) {
                QCoreApplication::processEvents();
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        }
        int const target = 1 - m_live;
        QElapsedTimer waited;
        waited.start();
        // A fade is refused until the engine has told the collection that the last one finished.
        for (;;) {
            m_scenes.collection.transTo(m_ids[target]);
            if (m_scenes.collection.liveBoxID() == m_ids[target])
                break;
            if (waited.elapsed() > 10000)
                throw std::runtime_error("the collection started no crossfade");
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        m_fadeClock.start();
        m_fading = true;
        m_live = target;
        m_scenes.collection.editBoxWithID(m_ids[1 - target]);
        while (m_fadeClock.elapsed() < m_duration / 5) {
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // The first fade sets the pace for the next.
        auto const start = std::chrono::steady_clock::now();
        render();
        m_msPerFrame =
            std::max(m_msPerFrame,
                     1.5 * std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }

    Case const m_case;
    Scenes m_scenes;
    core::misc::ThreadContext m_threadContext;
    core::video::render::CpuContext m_context;
    int m_ids[2] = {-1, -1};
    int m_live = 0;
    bool m_fading = false;
    qint64 m_duration = 0;
    double m_msPerFrame = 5;
    QElapsedTimer m_fadeClock;
};

// The back-end's render threads are made once per process for the cores it may use: the pool is made while this
// process may use only that many cores, and then every thread of the process may use them all again.
int pinRenderThreads(int threads)
{
    cpu_set_t all;
    CPU_ZERO(&all);
    if (sched_getaffinity(0, sizeof all, &all) != 0 || CPU_COUNT(&all) < threads)
        return -1;
    cpu_set_t few;
    CPU_ZERO(&few);
    int taken = 0;
    for (int cpu = 0; cpu < CPU_SETSIZE && taken < threads; ++cpu) {
        if (CPU_ISSET(cpu, &all)) {
            CPU_SET(cpu, &few);
            ++taken;
        }
    }
    sched_setaffinity(0, sizeof few, &few);
    int const made = core::video::helpers::BandPool::shared().threads();
    QDir const tasks(QStringLiteral("/proc/self/task"));
    for (QString const& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        sched_setaffinity(pid_t(task.toInt()), sizeof all, &all);
    return made;
}

// Commands on standard input, one a line, answers on standard output: "run <case> <frames>" gives "ms <per frame>",
// "check <case>" gives "ok <detail>"; either may give "error <message>". "quit" ends it.
int workerMain(int argc, char** argv, int threads, QString const& folder, int frames)
{
    QTemporaryDir home;
    if (!bench::useTemporaryHome(home))
        return 1;
    int const made = pinRenderThreads(threads);
    QGuiApplication application(argc, argv);
    std::map<std::string, std::unique_ptr<RealCase>> cases;
    Pictures pictures;
    try {
        pictures = loadPictures(folder);
        for (CaseInfo const& info : kCases)
            cases[info.key] = std::make_unique<RealCase>(info.id, folder, frames);
    } catch (std::exception const& error) {
        std::printf("error %s\n", error.what());
        std::fflush(stdout);
        return 1;
    }
    std::printf("ready %d\n", made);
    std::fflush(stdout);
    std::string command;
    while (std::cin >> command && command != "quit") {
        std::string key;
        int count = 1;
        std::cin >> key;
        if (command == "run")
            std::cin >> count;
        auto const found = cases.find(key);
        try {
            if (found == cases.end())
                throw std::runtime_error("no case " + key);
            if (command == "run") {
                std::printf("ms %.6f\n", found->second->time(std::max(1, count)));
            } else {
                std::string detail;
                std::string const failure = found->second->check(pictures, &detail);
                if (failure.empty())
                    std::printf("ok %s\n", detail.c_str());
                else
                    std::printf("error %s\n", failure.c_str());
            }
        } catch (std::exception const& error) {
            std::printf("error %s\n", error.what());
        }
        std::fflush(stdout);
    }
    return 0;
}

class Worker
{
public:
    Worker(int threads, QString const& folder, int frames) : m_threads(threads)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The engine's objects say when they are made and destroyed; warnings still come through.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("*.debug=false"));
        m_process.setProcessEnvironment(environment);
        m_process.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--worker"), QString::number(threads), folder, QString::number(frames)});
        std::string const ready = answer(120000);
        if (ready.rfind("ready ", 0) != 0)
            throw std::runtime_error("the " + std::to_string(threads) + "-thread collection did not start: " + ready);
        m_poolThreads = std::stoi(ready.substr(6));
    }

    ~Worker()
    {
        m_process.write("quit\n");
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    int threads() const { return m_threads; }
    int poolThreads() const { return m_poolThreads; }

    std::string ask(std::string const& line)
    {
        m_process.write((line + '\n').c_str());
        m_process.waitForBytesWritten(5000);
        return answer(120000);
    }

private:
    std::string answer(int timeoutMs)
    {
        QElapsedTimer waited;
        waited.start();
        while (!m_process.canReadLine()) {
            if (m_process.state() == QProcess::NotRunning)
                return "error the process ended";
            if (waited.elapsed() > timeoutMs)
                return "error no answer";
            m_process.waitForReadyRead(1000);
        }
        return m_process.readLine().trimmed().toStdString();
    }

    int const m_threads;
    int m_poolThreads = 0;
    QProcess m_process;
};

// ----- ffmpeg doing the same ------------------------------------------------------------------------------------

// ffmpeg's processor time (user and system) for one run. Its malloc thresholds are fixed above the frame size, so
// that its 8 MB frames outside any pool are reused rather than faulted in afresh (see bench/ffmpeg_cpu.h).
double runFfmpeg(QString const& graph, int frames)
{
    // Every frame the graph makes is written, none repeated or dropped, at the sources' rate.
    QStringList const arguments{"-hide_banner",
                                "-loglevel",
                                "error",
                                "-nostdin",
                                "-threads",
                                "1",
                                "-filter_threads",
                                "1",
                                "-filter_complex_threads",
                                "1",
                                "-filter_complex",
                                graph,
                                "-frames:v",
                                QString::number(frames),
                                "-r",
                                QString::number(kFfmpegRate),
                                "-fps_mode",
                                "passthrough",
                                "-f",
                                "null",
                                "-"};
    return bench::ffmpegCpuSeconds(arguments);
}

// A graph's sources and what it does with them. The sources end after exactly the run's frames ("%FRAMES%",
// "%LOOPS%" and "%SECONDS%" are filled in per run), so that no filter works ahead of the output.
struct FfmpegGraph
{
    QString sources;
    QStringList labels;
    QString work;
};

// A picture file decoded once and handed on as the same frame, in the format the graph works in. The pictures are
// uncompressed files, so that reading them adds little to each run's start-up, which the timing must take off.
QString pictureSource(QString const& path, QString const& label, char const* format, QString const& after = {})
{
    return QStringLiteral("movie=filename=%1,format=%2,loop=loop=%LOOPS%:size=1:start=0,settb=1/%3,setpts=N%4[%5];")
        .arg(path, QLatin1String(format))
        .arg(kFfmpegRate)
        .arg(after, label);
}

QString colourSource(QString const& colour, QString const& label)
{
    return QStringLiteral("color=c=%1:s=%2x%3:r=%4:d=%SECONDS%,format=bgra[%5];")
        .arg(colour)
        .arg(kWidth)
        .arg(kHeight)
        .arg(kFfmpegRate)
        .arg(label);
}

// The layers over the opaque black canvas of a box, laid on with overlay; each picture-in-picture scaled with
// swscale's area filter, which at exactly half size is the mean of each 2 x 2 block as well. The crossfade blends
// the two pictures in planar RGB (ffmpeg's blend takes no packed format), converted once before the loop; the
// translucent pair is blended as it is, alpha and all.
FfmpegGraph ffmpegGraph(Case c, QString const& folder)
{
    FfmpegGraph graph;
    if (isFade(c)) {
        graph.sources = pictureSource(picturePath(folder, fadePairOf(c).first), "l0", "gbrap") +
                        pictureSource(picturePath(folder, fadePairOf(c).second), "l1", "gbrap");
        graph.labels = QStringList{"l0", "l1"};
        graph.work = graph.sources + "[l0][l1]blend=all_mode=normal:all_opacity=0.5";
        return graph;
    }
    QString const scale = QStringLiteral(",scale=%1:%2:flags=area").arg(kPipWidth).arg(kPipHeight);
    graph.sources = colourSource("black", "c0");
    graph.labels << "c0"
                 << "l0";
    graph.sources += c == Case::Pip
                         ? pictureSource(picturePath(folder, 0), "l0", "bgra")
                         : colourSource(QStringLiteral("0x%1").arg(kBlank & 0xffffffu, 6, 16, QChar('0')), "l0");
    QString scaled = graph.sources;
    QString overlays = "[c0][l0]overlay=0:0:format=rgb";
    std::vector<Pip> const pips = pipsOf(c);
    for (std::size_t i = 0; i < pips.size(); ++i) {
        QString const label = QStringLiteral("l%1").arg(i + 1);
        QString const path = picturePath(folder, pips[i].picture);
        graph.sources += pictureSource(path, label, "bgra");
        scaled += pictureSource(path, label, "bgra", scale);
        graph.labels << label;
        overlays += QStringLiteral("[c%1];[c%1][%2]overlay=%3:%4:format=rgb")
                        .arg(i + 1)
                        .arg(label)
                        .arg(pips[i].rect.x())
                        .arg(pips[i].rect.y());
    }
    graph.work = scaled + overlays;
    return graph;
}

struct FfmpegTimes
{
    double work = 0;
    double sources = 0;
};

// Milliseconds per frame of the graph beyond its sources: each graph run over two frame counts so that start-up
// and the first frames do not count, and the sources alone (every frame of each handed on through interleave)
// timed the same way and taken off. The sources hand on one frame each over and over, which costs next to nothing,
// so that their graph's start-up (decoding the pictures) would swamp the difference over few frames: they run over
// many more.
FfmpegTimes timeFfmpeg(FfmpegGraph const& graph, int frames)
{
    auto timed = [](QString text, int runFrames, int outputsPerFrame) {
        text.replace("%LOOPS%", QString::number(runFrames - 1));
        text.replace("%SECONDS%", QString::number(double(runFrames) / kFfmpegRate));
        return runFfmpeg(text, runFrames * outputsPerFrame);
    };
    auto perFrame = [&](QString const& text, int outputsPerFrame, int runFrames) {
        double const shortRun = timed(text, kFfmpegWarmUpFrames, outputsPerFrame);
        double const longRun = timed(text, kFfmpegWarmUpFrames + runFrames, outputsPerFrame);
        return (longRun - shortRun) / runFrames * 1e3;
    };
    QString const alone =
        graph.sources + '[' + graph.labels.join("][") +
        QStringLiteral("]interleave=nb_inputs=%1,settb=1/%2,setpts=N").arg(graph.labels.size()).arg(kFfmpegRate);
    FfmpegTimes times;
    times.sources = perFrame(alone, int(graph.labels.size()), std::max(frames, 100));
    times.work = perFrame(graph.work, 1, frames) - times.sources;
    return times;
}

// The frames of ffmpeg's timed run beyond its start-up: the cheaper graphs run three times as many, so that the
// noise of the start-up, which the difference of two runs takes off only on average, weighs as little on them.
int ffmpegFramesFor(Case c, int frames)
{
    return c == Case::EightPips ? frames : 3 * frames;
}

bool ffmpegAvailable()
{
    std::string const command =
        (bench::shellQuoted(bench::ffmpegProgram()) + " -hide_banner -version >/dev/null 2>&1").toStdString();
    return std::system(command.c_str()) == 0;
}

// ----- the run --------------------------------------------------------------------------------------------------

struct Series
{
    std::vector<double> values;

    double median() const { return values.empty() ? 0 : bench::percentile(values, 0.5); }
    double least() const { return values.empty() ? 0 : bench::percentile(values, 0.0); }
    double most() const { return values.empty() ? 0 : bench::percentile(values, 1.0); }
};

enum Contender
{
    Real1,
    Real4,
    Ffmpeg,
    Yuv1,
    Yuv4,
    ContenderCount
};

char const* const kContenderNames[] = {"real path, 1 thread", "real path, 4 threads", "ffmpeg, 1 thread",
                                       "libyuv, 1 thread", "libyuv, 4 threads"};

// Each worker's frame checked against the reference; false (and a message) for any difference.
bool checkAll(std::vector<std::unique_ptr<Worker>>& workers, char const* when)
{
    bool ok = true;
    for (CaseInfo const& info : kCases) {
        for (auto& worker : workers) {
            std::string const reply = worker->ask(std::string("check ") + info.key);
            bool const passed = reply.rfind("ok ", 0) == 0;
            std::printf("  check %s, %s, %d thread%s: %s\n", when, info.key, worker->threads(),
                        worker->threads() == 1 ? "" : "s", reply.c_str() + (passed ? 3 : 0));
            if (!passed) {
                std::fprintf(stderr, "FAILED: the %d-thread frame of %s differs from the reference: %s\n",
                             worker->threads(), info.title, reply.c_str());
                ok = false;
            }
        }
    }
    return ok;
}

double askTime(Worker& worker, CaseInfo const& info, int frames)
{
    std::string const reply = worker.ask(std::string("run ") + info.key + ' ' + std::to_string(frames));
    if (reply.rfind("ms ", 0) != 0)
        throw std::runtime_error("the " + std::to_string(worker.threads()) + "-thread collection failed: " + reply);
    return std::stod(reply.substr(3));
}

double timeYuv(YuvComposer& composer, int frames)
{
    composer.compose();
    auto const start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i)
        composer.compose();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / frames;
}

int run(int argc, char** argv, int rounds, int frames, int ffmpegFrames)
{
    QTemporaryDir home;
    if (!bench::useTemporaryHome(home))
        return 1;
    QCoreApplication application(argc, argv);
    QElapsedTimer wall;
    wall.start();
    QString const folder = home.path();
    for (int which = 0; which < kPictureCount; ++which) {
        // The PNG files are stored uncompressed: compressing and inflating noise would only slow the start.
        if (!makePicture(which).save(picturePath(folder, which), nullptr, 100)) {
            std::fprintf(stderr, "the pictures could not be written\n");
            return 1;
        }
    }
    Pictures const pictures = loadPictures(folder);
    bool const withFfmpeg = ffmpegAvailable();
    if (!withFfmpeg)
        std::fprintf(stderr, "no ffmpeg (VZ_FFMPEG or ffmpeg on PATH): its column stays empty\n");

    std::vector<std::unique_ptr<Worker>> workers;
    try {
        workers.push_back(std::make_unique<Worker>(1, folder, frames));
        workers.push_back(std::make_unique<Worker>(4, folder, frames));
    } catch (std::exception const& error) {
        std::fprintf(stderr, "FAILED: %s\n", error.what());
        return 1;
    }
    std::printf("Collection::render at %dx%d BGRA on the software back-end; render threads %d and %d; %d rounds of %d "
                "frames, ffmpeg %d frames (%d for 8 PiPs) beyond %d\n",
                kWidth, kHeight, workers[0]->poolThreads(), workers[1]->poolThreads(), rounds, frames,
                ffmpegFramesFor(Case::Pip, ffmpegFrames), ffmpegFramesFor(Case::EightPips, ffmpegFrames),
                kFfmpegWarmUpFrames);
    if (workers[0]->poolThreads() != 1 || workers[1]->poolThreads() != 4)
        std::fprintf(stderr, "warning: the render threads are not 1 and 4 (fewer cores than 4?)\n");

    std::printf("  (the BMP pictures decode %s an alpha channel; the collections ready after %.1f s)\n",
                QImage(picturePath(folder, 0)).hasAlphaChannel() ? "with" : "without", double(wall.elapsed()) / 1000.0);
    bool ok = checkAll(workers, "before");
    RowThreads one(1);
    RowThreads four(4);
    std::map<Case, std::unique_ptr<YuvComposer>> yuvOne;
    std::map<Case, std::unique_ptr<YuvComposer>> yuvFour;
    for (CaseInfo const& info : kCases) {
        yuvOne[info.id] = std::make_unique<YuvComposer>(info.id, pictures, one);
        yuvFour[info.id] = std::make_unique<YuvComposer>(info.id, pictures, four);
        // Bands must not change the picture.
        if (compareFrames(yuvOne[info.id]->compose(), yuvFour[info.id]->compose(), 0).over > 0) {
            std::fprintf(stderr, "FAILED: libyuv's picture of %s on 4 threads is not its picture on 1\n", info.title);
            ok = false;
        }
    }

    std::map<Case, Series> series[ContenderCount];
    std::map<Case, Series> ffmpegSources;
    try {
        for (int round = 0; round < rounds; ++round) {
            for (std::size_t c = 0; c < std::size(kCases); ++c) {
                CaseInfo const& info = kCases[c];
                for (int turn = 0; turn < ContenderCount; ++turn) {
                    auto const contender = Contender((turn + round + int(c)) % ContenderCount);
                    switch (contender) {
                    case Real1:
                    case Real4:
                        series[contender][info.id].values.push_back(
                            askTime(*workers[contender == Real1 ? 0 : 1], info, frames));
                        break;
                    case Ffmpeg:
                        if (withFfmpeg && hasContenders(info.id)) {
                            FfmpegTimes const times =
                                timeFfmpeg(ffmpegGraph(info.id, folder), ffmpegFramesFor(info.id, ffmpegFrames));
                            series[Ffmpeg][info.id].values.push_back(times.work);
                            ffmpegSources[info.id].values.push_back(times.sources);
                        }
                        break;
                    case Yuv1:
                        if (hasContenders(info.id))
                            series[Yuv1][info.id].values.push_back(timeYuv(*yuvOne[info.id], frames));
                        break;
                    case Yuv4:
                        if (hasContenders(info.id))
                            series[Yuv4][info.id].values.push_back(timeYuv(*yuvFour[info.id], frames));
                        break;
                    default:
                        break;
                    }
                }
            }
            std::printf("  round %d of %d done\n", round + 1, rounds);
            std::fflush(stdout);
        }
    } catch (std::exception const& error) {
        std::fprintf(stderr, "FAILED: %s\n", error.what());
        return 1;
    }
    ok = checkAll(workers, "after") && ok;

    std::printf("\nMilliseconds per frame, median of the rounds (least - most):\n");
    for (CaseInfo const& info : kCases) {
        std::printf("%s\n", info.title);
        for (int contender = 0; contender < ContenderCount; ++contender) {
            Series const& s = series[contender][info.id];
            if (s.values.empty()) {
                std::printf("  %-22s        -\n", kContenderNames[contender]);
                continue;
            }
            std::printf("  %-22s %8.3f  (%.3f - %.3f)", kContenderNames[contender], s.median(), s.least(), s.most());
            if (contender == Ffmpeg)
                std::printf("  sources alone %.3f, taken off", ffmpegSources[info.id].median());
            std::printf("\n");
        }
    }

    std::printf("\n| case | real path, 1 / 4 threads | ffmpeg, 1 thread | libyuv, 1 / 4 | real/ffmpeg, 1 / 4 | "
                "real/libyuv, 1 / 4 |\n|---|---|---|---|---|---|\n");
    for (CaseInfo const& info : kCases) {
        double const real1 = series[Real1][info.id].median();
        double const real4 = series[Real4][info.id].median();
        double const ffmpeg = series[Ffmpeg][info.id].median();
        double const yuv1 = series[Yuv1][info.id].median();
        double const yuv4 = series[Yuv4][info.id].median();
        std::printf("| %s | %.2f / %.2f ms | ", info.title, real1, real4);
        if (ffmpeg > 0)
            std::printf("%.2f ms | ", ffmpeg);
        else
            std::printf("- | ");
        if (yuv1 > 0)
            std::printf("%.2f / %.2f ms | ", yuv1, yuv4);
        else
            std::printf("- | ");
        if (ffmpeg > 0)
            std::printf("%.3f / %.3f | ", real1 / ffmpeg, real4 / ffmpeg);
        else
            std::printf("- | ");
        if (yuv1 > 0)
            std::printf("%.2f / %.2f |\n", real1 / yuv1, yuv4 > 0 ? real4 / yuv4 : 0.0);
        else
            std::printf("- |\n");
    }
    std::printf("\n(whole run %.1f s)\n", double(wall.elapsed()) / 1000.0);
    if (!ok) {
        std::fprintf(stderr, "FAILED: a composed frame differs from its reference (see above)\n");
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 5 && std::string(argv[1]) == "--worker")
        return workerMain(argc, argv, std::atoi(argv[2]), QString::fromLocal8Bit(argv[3]), std::atoi(argv[4]));
    int const rounds = argc > 1 ? std::atoi(argv[1]) : 3;
    int const frames = argc > 2 ? std::atoi(argv[2]) : 30;
    int const ffmpegFrames = argc > 3 ? std::atoi(argv[3]) : 10;
    if (rounds < 1 || frames < 1 || ffmpegFrames < 1) {
        std::fprintf(stderr, "usage: %s [rounds >= 1] [frames per round >= 1] [ffmpeg frames >= 1]\n", argv[0]);
        return 2;
    }
    return run(argc, argv, rounds, frames, ffmpegFrames);
}
