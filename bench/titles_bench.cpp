// What a title costs the video thread, at 1920 x 1080 on the software back-end, in interleaved rounds, on a box
// that shows a full-frame picture and the same picture as a picture-in-picture (composed anew for every frame):
//
//   a. a box with a title on air at rest (the default design, after its entrance) against the same box without it
//      (the title's resting image is drawn once and then only composited over the frame); beside it, for
//      information, a title without animation, whose painter draws it anew for every frame;
//   b. the same box during the title's entrance, every frame a new step of it and every entrance a title just come
//      on air (a new painter), against the box without it, for a slide (fade-in-left), a bounce (bounce-up), a flip
//      (flip-in-x) and the package's own frames (custom);
//   c. the drawing of the title's text into the frame against QPainter::drawText of the same text in the same
//      fitted font into the same rectangle (the fitting is paid once, before the rounds).
//
//     vz_titles_bench [rounds, default 5] [frames per round, default 40]
//
// The built-in packages come from the build tree (VZ_TITLE_PACKAGES, default the build's shared data folder next to
// this program). A plain timing program, like the frame clock's; its settings live in a temporary folder.

#include "bench/box_picture.h"
#include "bench/percentile.h"
#include "bench/temporary_home.h"
#include "libcore/media/image_sample.h"
#include "libcore/misc/storage_location.h"
#include "libcore/video/box/box.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/objects/object_items.h"
#include "libcore/video/objects/object_list.h"
#include "libcore/video/player/player.h"
#include "libcore/video/render/cpu_context.h"
#include "libcore/video/source/info/image_info.h"
#include "libcore/video/source/source.h"
#include "libcore/video/titles/animation_clock.h"
#include "libcore/video/titles/animation_none_painter.h"
#include "libcore/video/titles/animation_painter_abstract.h"
#include "libcore/video/titles/i_lower_third_model.h"
#include "libcore/video/titles/i_painter.h"
#include "libcore/video/titles/painter_factory.h"
#include "libcore/video/titles/title_files_manager.h"
#include "tests/support/neutral_core.h"
#include "tests/support/player_source.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTextOption>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace lower_third = core::video::lower_third;

QSize const kFrame(1920, 1080);

class BenchCore : public test_support::NeutralCore
{
public:
    explicit BenchCore(std::shared_ptr<lower_third::ITitleFilesManager> files) : m_files(std::move(files)) {}
    QSize frameSize() const override { return kFrame; }
    std::shared_ptr<lower_third::ITitleFilesManager> getTitleFilesManager() const override { return m_files; }

private:
    std::shared_ptr<lower_third::ITitleFilesManager> m_files;
};

// A clock the entrance case steps by hand, so that every frame shows a new step of the entrance.
class SteppedClock : public lower_third::IAnimationClock
{
public:
    qint64 nowMs() const override { return m_now.load(); }
    void advance(qint64 ms) { m_now += ms; }

private:
    std::atomic<qint64> m_now{1000};
};

struct Series
{
    std::string name;
    std::vector<double> ms;
};

void report(Series const& measured, Series const& baseline, double limit)
{
    double const m = bench::percentile(measured.ms, 0.5);
    double const b = bench::percentile(baseline.ms, 0.5);
    double const ratio = b > 0 ? m / b : 0;
    std::printf("%-34s median %7.3f ms  p90 %7.3f ms   %-26s median %7.3f ms   ratio %5.2f  (goal <= %.1f: %s)\n",
                measured.name.c_str(), m, bench::percentile(measured.ms, 0.9), baseline.name.c_str(), b, ratio, limit,
                ratio <= limit ? "met" : "MISSED");
}

int run(int rounds, int frames)
{
    QDir const built(qEnvironmentVariable("VZ_TITLE_PACKAGES",
                                          QCoreApplication::applicationDirPath() + "/../shared/UserAppData/lowers"));
    QString const storage = core::misc::lowerThirdStorage();
    QDir().mkpath(storage);
    for (QString const& name : built.entryList({QStringLiteral("*.vzlt2")}, QDir::Files))
        QFile::copy(built.filePath(name), storage + name);
    auto const files = std::make_shared<lower_third::TitleFilesManager>(nullptr);
    lower_third::MetaInfo const design = files->getInfoForNewTitle();
    if (!design.isValid()) {
        std::fprintf(stderr, "no title packages in %s\n", built.path().toLocal8Bit().constData());
        return 1;
    }

    BenchCore core(files);
    core::video::render::CpuContext context;
    core::video::box::Box plain(&core, false, false, nullptr, nullptr);
    core::video::box::Box titled(&core, false, false, nullptr, nullptr);
    QString const picture = bench::writePicture(kFrame);
    // Each box as a studio scene would be: the picture over the whole frame and again as a picture-in-picture in
    // the top right quarter, so that the frame is composed anew every time, as with a running camera.
    auto const stage = [&](core::video::box::Box& box) {
        if (picture.isEmpty() || !bench::showPicture(*box.layers().first(), picture))
            return false;
        auto const pip = box.createLayer();
        if (!pip)
            return false;
        pip->setGeometryIfAllowed(QRectF(0.5, 0.0, 0.5, 0.5));
        return bench::showPicture(*pip, picture);
    };
    if (!stage(plain) || !stage(titled)) {
        std::fprintf(stderr, "the boxes show no layer\n");
        return 1;
    }
    // A title of the default design (the built-in "Classic": it slides in from the left) and, in a third box, the
    // same title without animation, whose painter draws it anew for every frame by design.
    core::video::box::Box plainTitled(&core, false, false, nullptr, nullptr);
    if (!stage(plainTitled)) {
        std::fprintf(stderr, "the boxes show no layer\n");
        return 1;
    }
    auto const putTitle = [&](core::video::box::Box& box, bool animated) {
        box.objectList()->appendObject(QSharedPointer<core::video::IObjectItem>(
            box.createObjectItem(core::video::IObjectItem::Type::Title, true)));
        auto const model = box.lowerThirdModel();
        lower_third::MetaInfo const created = model->createNewLowerThird();
        lower_third::Title title = created.title;
        title.text = QStringLiteral("Evening news");
        model->changeTitleUserLowerThird(created.id, title);
        lower_third::Title subtitle = created.subtitle;
        subtitle.text = QStringLiteral("Live from the studio");
        model->changeSubtitleUserLowerThird(created.id, subtitle);
        if (!animated)
            model->changeUserLowerThirdAnimationType(created.id, lower_third::AnimationType::None);
        model->activateUserLowerThird(created.id);
        return created.id;
    };
    int const titleId = putTitle(titled, true);
    putTitle(plainTitled, false);
    auto const model = titled.lowerThirdModel();

    auto const compose = [&](core::video::box::Box& box) {
        return box.render(nullptr, kFrame, kFrame, &context, false);
    };
    auto const time = [&](std::function<void()> const& step, Series& series) {
        for (int i = 0; i < frames; ++i) {
            QElapsedTimer clock;
            clock.start();
            step();
            series.ms.push_back(bench::msSince(clock));
        }
    };
    // Warm up, and let the entrance end on the system's clock: the resting image and the fitted fonts are made
    // here, not in the rounds.
    QElapsedTimer warming;
    warming.start();
    while (warming.elapsed() < 3000) {
        compose(plain);
        compose(titled);
        compose(plainTitled);
        QCoreApplication::processEvents();
    }

    // The entrance painters, drawn over the composed frame as the title object draws them.
    lower_third::UserLowerThirdInfo const prepared{model->getUserLowerThird(titleId), {}};
    auto const clock = std::make_shared<SteppedClock>();
    lower_third::PainterFactory factory(clock);
    struct Entrance
    {
        char const* name;
        lower_third::AnimationType type;
        lower_third::MetaInfo info;
        lower_third::AnimationFiles animation;
        std::shared_ptr<lower_third::IPainter> painter;
        Series series;
    };
    std::vector<Entrance> entrances;
    for (auto const& [name, type] :
         {std::pair<char const*, lower_third::AnimationType>{"fade-in-left", lower_third::AnimationType::FadeInLeft},
          {"bounce-up", lower_third::AnimationType::BounceUp},
          {"flip-in-x", lower_third::AnimationType::FlipInX},
          {"custom (ribbon)", lower_third::AnimationType::Custom}}) {
        lower_third::MetaInfo info = prepared.metaInfo;
        lower_third::AnimationFiles animation;
        if (type == lower_third::AnimationType::Custom) {
            QString const ribbon = storage + QStringLiteral("ribbon.vzlt2");
            lower_third::MetaInfo const package = files->getTitleFileInfo(ribbon);
            info.generalSvgFile = package.generalSvgFile;
            info.vzlt2Path = ribbon;
            animation = files->getTitleAnimationSvgFiles(ribbon);
        }
        info.animationType = type;
        Entrance entrance{name, type, info, animation, factory.createPainter(info, animation, false), {}};
        entrance.series.name = std::string("entrance ") + name;
        entrances.push_back(std::move(entrance));
    }

    // The text alone: the title block's drawing against QPainter::drawText in the font it was fitted to.
    QImage canvas(kFrame, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    lower_third::MetaInfo const onAir = model->getUserLowerThird(titleId);
    QRectF const svgRect(96, 1080 * 0.9 - 216, 864, 216);
    QRectF const textRect(
        svgRect.x() + onAir.title.rectPosition.x * svgRect.width(),
        svgRect.y() + (onAir.title.rectPosition.y - onAir.title.rectPosition.height) * svgRect.height(),
        onAir.title.rectPosition.width * svgRect.width(), onAir.title.rectPosition.height * svgRect.height());
    QFont fitted;
    lower_third::binarySearch(&canvas, onAir.title.font, onAir.title.text, textRect.height(), fitted);

    Series restWith{"box with the title at rest", {}};
    Series restWithout{"the same box without", {}};
    Series plainWith{"box with a title of no animation", {}};
    Series entranceWithout{"the same box without", {}};
    Series textTitle{"title text drawing", {}};
    Series textQt{"QPainter::drawText", {}};
    for (int round = 0; round < rounds; ++round) {
        time([&] { compose(titled); }, restWith);
        time([&] { compose(plain); }, restWithout);
        time([&] { compose(plainTitled); }, plainWith);
        for (Entrance& entrance : entrances) {
            // Twelve steps per entrance. Every entrance is a title coming on air: a new painter, as the activation
            // makes one, so that nothing it keeps from an earlier run helps it (made untimed).
            auto* const animated = dynamic_cast<lower_third::AnimationPainterAbstract*>(entrance.painter.get());
            int const length = animated ? animated->getAnimationTimeMs() : 0;
            qint64 const stepMs = std::max(1, length / 12);
            for (int i = 0; i < frames; ++i) {
                if (i % 12 == 0) {
                    entrance.painter = factory.createPainter(entrance.info, entrance.animation, false);
                    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                    entrance.painter->playAnimation();
                }
                QElapsedTimer timer;
                timer.start();
                auto const sample = compose(plain);
                entrance.painter->drawLowerThird(&sample->image());
                entrance.series.ms.push_back(bench::msSince(timer));
                clock->advance(stepMs);
            }
            time([&] { compose(plain); }, entranceWithout);
        }
        time(
            [&] {
                QPainter painter(&canvas);
                float position = 0.5f;
                bool scrolling = false;
                bool scrolledBefore = false;
                lower_third::AnimationNonePainter::drawTitle(&painter, svgRect, onAir, false, false, position,
                                                             scrolling, scrolledBefore);
            },
            textTitle);
        time(
            [&] {
                QPainter painter(&canvas);
                painter.setFont(fitted);
                painter.setPen(onAir.title.textColor);
                painter.drawText(textRect, onAir.title.text, QTextOption(Qt::AlignLeft | Qt::AlignVCenter));
            },
            textQt);
    }

    std::printf("%d rounds of %d frames at %dx%d on the software back-end\n", rounds, frames, kFrame.width(),
                kFrame.height());
    report(restWith, restWithout, 1.5);
    // No goal: the painter of a title without animation keeps no resting image and draws the title every frame.
    std::printf("%-34s median %7.3f ms  (drawn anew for every frame)\n", plainWith.name.c_str(),
                bench::percentile(plainWith.ms, 0.5));
    for (Entrance const& entrance : entrances)
        report(entrance.series, entranceWithout, 3.0);
    report(textTitle, textQt, 1.2);
    for (Entrance& entrance : entrances)
        entrance.painter.reset();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    return bench::runRoundsWithTemporaryHome<QGuiApplication>(argc, argv, "vz_titles_bench", run);
}
