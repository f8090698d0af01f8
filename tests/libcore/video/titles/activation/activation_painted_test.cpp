// Titles coming on air and going off with the program's own painters, drawn frame by frame on one clock that the
// test steps, which also runs the manager's timers.

#include "libcore/video/titles/activation_deactivation_manager.h"

#include "libcore/video/titles/painter_factory.h"
#include "tests/libcore/video/titles/activation/activation_fixtures.h"
#include "tests/support/log_capture.h"
#include "tests/support/pictures.h"
#include "tests/support/test_main.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QFontDatabase>
#include <QImage>

#include <memory>

// Runs the activation manager with real painters and judges the result by pixels and by the
// model's flags. PaintedBox ties the pieces together: one stepped clock drives both the animations
// and the manager's timers, so time passes only when frame() draws a picture. Each test adds
// titles, switches them through the manager and steps frames until a state or a span of time is
// reached. A change that waits for an exit shows up only after frame() has delivered the painters'
// queued reports.
VZ_USE_TEST_MAIN(gui_application);

namespace activation_painted_test {

using namespace activation_fixtures;

// The due times tested below, 2000 and 5000 ms, are whole multiples of this (50 and 125 frames),
// which is what lets them be compared exactly.
constexpr int frameMs = 40;
QPoint const insideTheTitle(60, 155); // on 400 x 200, inside the background of the titles below, away from texts

QByteArray solidSvg(QColor const& color)
{
    return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"400\" height=\"100\" "
                          "viewBox=\"0 0 400 100\"><rect width=\"400\" height=\"100\" fill=\"%1\"/></svg>")
        .arg(color.name())
        .toUtf8();
}

void registerFonts()
{
    // A function-local static runs once for the whole process, at the first box, when the gui
    // application that font loading needs already exists.
    static bool const registered = [] {
        QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/Roboto/Roboto-Regular.ttf"));
        return true;
    }();
    (void)registered;
}

// One box whose painters come from the program's factory, all on the test's clock.
struct PaintedBox
{
    // The factory gets the clock through a shared_ptr with an empty deleter, because the clock is
    // a member of the box and must not be deleted by its last holder.
    PaintedBox()
        : titles(std::make_shared<TitleList>()),
          factory(std::make_shared<PainterFactory>(std::shared_ptr<IAnimationClock>(&time, [](IAnimationClock*) {}))),
          manager(titles, factory, false, time.timerFactory())
    {
        registerFonts();
        titles->manager = &manager;
        titles->setLowerThirdPainter(factory->createNullPainter());
    }
    ~PaintedBox()
    {
        // Drops the painter on air first, so that a deletion it defers is already posted when the
        // next line runs the deferred deletes; the clock and the manager still exist at this
        // point.
        titles->painter.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A 4:1 title of one colour, half the frame wide, its bottom at 0.9: on 400 x 200 it covers (40, 130) to
    // (240, 180).
    void add(int id, QColor const& color, int autoTurnOffAfterSec = 0, AnimationType type = AnimationType::FadeInLeft)
    {
        titles->add(id, autoTurnOffAfterSec, type);
        MetaInfo& info = titles->titles[id].metaInfo;
        info.generalSvgFile.name = QStringLiteral("general.svg");
        info.generalSvgFile.data = solidSvg(color);
        info.title.text = QStringLiteral("T%1").arg(id);
        info.title.font = QFont(QStringLiteral("Roboto"));
        info.title.textColor = Qt::white;
        info.title.rectPosition = {0.6, 0.9, 0.35, 0.6};
    }

    // What the video thread does for every frame: the painter on air draws, and time moves on one frame.
    QImage frame()
    {
        QImage image(400, 200, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        if (titles->painter)
            titles->painter->drawLowerThird(&image);
        // Drawing comes before the step, so the returned picture belongs to the time before it,
        // while the manager's state is already that of the time after it.
        time.advance(frameMs);
        deliver();
        return image.convertToFormat(QImage::Format_ARGB32);
    }

    // Frames until the condition holds; false after maxMs of them.
    template <typename Condition> bool framesUntil(Condition const& condition, int maxMs = 10000)
    {
        // The condition is tested before each frame, so none is drawn if it already holds. Both
        // ends count: a limit of 200 draws up to six frames, and the last one is still tested
        // after the loop.
        for (int ms = 0; ms <= maxMs; ms += frameMs) {
            if (condition())
                return true;
            last = frame();
        }
        return condition();
    }

    // Frames for a while: the entrance of the title on air is over after them.
    QImage framesFor(int ms)
    {
        for (int done = 0; done < ms; done += frameMs)
            last = frame();
        return last;
    }

    void switchOn(int id)
    {
        // Switching off comes first, so that the new title queues behind the exit of the old one.
        // A negative id means there is none to switch off.
        if (manager.getLastActivatedLowerThirdId() >= 0)
            manager.deactivateLowerThird(manager.getLastActivatedLowerThirdId());
        manager.activateLowerThird(id);
    }

    // Declared first because the factory and the manager are built on it; members are destroyed in
    // reverse, so it also outlives the box's hold on both.
    SteppedTime time;
    std::shared_ptr<TitleList> titles;
    std::shared_ptr<PainterFactory> factory;
    ActivationDeactivationManager manager;
    QImage last;
};

bool shows(QImage const& image, QColor const& color)
{
    // One pixel decides: nearly opaque and each channel less than 8 from the wanted colour, which
    // leaves room for rounding but rejects a half-faded title.
    QColor const actual = image.pixelColor(insideTheTitle);
    return actual.alpha() > 240 && std::abs(actual.red() - color.red()) < 8 &&
           std::abs(actual.green() - color.green()) < 8 && std::abs(actual.blue() - color.blue()) < 8;
}

bool isBlank(QImage const& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                return false;
    return true;
}

TEST(TitleActivationPainted, TheSecondTitleComesOnOnlyAfterTheFirstHasPlayedItsExit)
{
    PaintedBox box;
    box.add(1, Qt::red);
    box.add(2, Qt::blue);
    box.switchOn(1);
    QImage const first = box.framesFor(3000);
    EXPECT_TRUE(shows(first, Qt::red));
    test_support::keepPicture(first, QStringLiteral("activation_first_on_air"));

    box.switchOn(2);
    ASSERT_TRUE(box.manager.isActivatingLowerThirdInQueue(2));
    // While the first plays out, the second is not drawn: every frame shows red or nothing.
    bool exitSeen = false;
    // The lambda looks at the picture drawn last. The entrance was over before the switch, so a
    // picture without full red at the probe point is a step of the exit.
    ASSERT_TRUE(box.framesUntil([&] {
        if (!box.last.isNull() && !shows(box.last, Qt::red))
            exitSeen = true;
        EXPECT_FALSE(shows(box.last, Qt::blue) && box.titles->onAir() == 1);
        return box.titles->onAir() == 2;
    })) << "the first painter's exit never ended";
    EXPECT_TRUE(exitSeen) << "the first title left with an exit animation";
    EXPECT_FALSE(box.titles->visible(1));
    EXPECT_TRUE(box.titles->visible(2));

    QImage const second = box.framesFor(3000);
    EXPECT_TRUE(shows(second, Qt::blue));
    test_support::keepPicture(second, QStringLiteral("activation_second_on_air"));
}

TEST(TitleActivationPainted, AnAutoTurnOffOfFiveSecondsEndsInAnEmptyFrame)
{
    PaintedBox box;
    box.add(1, Qt::red, 5);
    box.switchOn(1);
    qint64 const onAirAt = box.time.nowMs();
    // Stops one frame before the turn-off: the next frame draws at 4960 ms and steps the clock to
    // 5000, where the timer fires.
    EXPECT_TRUE(box.framesUntil([&] { return box.time.nowMs() - onAirAt >= 4960; }));
    EXPECT_TRUE(shows(box.last, Qt::red));
    EXPECT_TRUE(box.titles->activated(1));

    EXPECT_TRUE(box.framesUntil([&] { return !box.titles->activated(1); }, 200));
    EXPECT_EQ(box.time.nowMs() - onAirAt, 5000) << "the turn-off falls due with the frame at 5000 ms";
    ASSERT_TRUE(box.framesUntil([&] { return box.titles->onAir() == -1; })) << "its exit never ended";
    EXPECT_TRUE(isBlank(box.frame()));
}

TEST(TitleActivationPainted, RemovingTheTitleOnAirEmptiesTheNextFrame)
{
    PaintedBox box;
    box.add(1, Qt::red);
    box.switchOn(1);
    ASSERT_TRUE(shows(box.framesFor(3000), Qt::red));
    // No frames are stepped between this call and the check, so a title that played an exit would
    // still show.
    box.manager.deactivateLowerThirdBeforeRemove(1);
    EXPECT_TRUE(isBlank(box.frame()));
}

TEST(TitleActivationPainted, AStoredTypeOutsideTheKnownOnesComesOnAirDrawnPlain)
{
    PaintedBox box;
    box.add(1, Qt::red, 0, static_cast<AnimationType>(99));
    box.switchOn(1);
    EXPECT_EQ(box.titles->onAir(), 1);
    EXPECT_EQ(box.titles->painterType(), static_cast<int>(AnimationType::None));
    QImage const image = box.framesFor(400);
    EXPECT_TRUE(shows(image, Qt::red));
    test_support::keepPicture(image, QStringLiteral("activation_unknown_type_plain"));

    // It also goes off and lets the next title on.
    box.add(2, Qt::blue);
    box.switchOn(2);
    ASSERT_TRUE(box.framesUntil([&] { return box.titles->onAir() == 2; }));
    EXPECT_TRUE(shows(box.framesFor(3000), Qt::blue));
}

TEST(TitleActivationPainted, ANewAnimationTypeShowsTheTitleAtRestInTheNextFrame)
{
    PaintedBox box;
    box.add(1, Qt::red, 0, AnimationType::FadeInLeft);
    box.switchOn(1);
    box.framesFor(3000);
    UserLowerThirdInfo info = box.titles->getPreparedUserLowerThirdInfo(1);
    info.metaInfo.animationType = AnimationType::BounceUp;
    box.manager.changeAnimationType(info.metaInfo, info.animationFiles);
    EXPECT_EQ(box.titles->painterType(), static_cast<int>(AnimationType::BounceUp));
    EXPECT_TRUE(shows(box.frame(), Qt::red)) << "no entrance: the title is there at once";
}

TEST(TitleActivationPainted, GoingLiveShowsTheOnlyTitleTwoSecondsLater)
{
    PaintedBox box;
    box.add(1, Qt::red);
    box.manager.activateTitleOnEnableLiveMode(1);
    qint64 const liveAt = box.time.nowMs();
    ASSERT_TRUE(box.framesUntil([&] { return box.titles->onAir() == 1; }, 3000));
    EXPECT_EQ(box.time.nowMs() - liveAt, 2000);
    // This picture is the fiftieth frame, drawn at 1960 ms, before the step that brought the title
    // on.
    EXPECT_TRUE(isBlank(box.last)) << "nothing was drawn before";
    EXPECT_TRUE(shows(box.framesFor(3000), Qt::red));
}

} // namespace activation_painted_test
