// A title whose text is wider than its block runs as a ticker once it is at rest. After the entrance of an
// animated painter the ticker must run as the plain painter runs it: the same pictures frame after frame, the text
// in view for most of its pass and moving, whether the long text was there from the start or came with a content
// update during the entrance or at rest.

#include "libcore/video/titles/animation_custom_painter.h"
#include "libcore/video/titles/animation_none_painter.h"
#include "libcore/video/titles/key_frame_painters.h"

#include "tests/libcore/video/titles/painters/painters_fixture.h"
#include "tests/support/pictures.h"
#include "tests/support/test_main.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

VZ_USE_TEST_MAIN(gui_application);

namespace ticker_at_rest_test {

using namespace core::video::lower_third;
using painters_fixture::SteppedClock;

// The fixture's title with "News 1" in a block narrower than the text at its fitted size.
MetaInfo narrowTitle(AnimationType type, QString const& text)
{
    MetaInfo info = painters_fixture::title(51, type, QColor(Qt::red));
    info.title.text = text;
    info.title.textColor = QColor(255, 255, 255, 255);
    info.title.rectPosition = {0.6, 0.9, 0.15, 0.6};
    return info;
}

// The title block on the 400 x 200 frame (the background covers (40, 130) to (240, 180)), a little taller.
QRect const textBlock(160, 140, 30, 40);

// The pixels of the block that are the text's white rather than the red background.
int textPixels(QImage const& frame)
{
    int count = 0;
    for (int y = textBlock.top(); y <= textBlock.bottom(); ++y)
        for (int x = textBlock.left(); x <= textBlock.right(); ++x) {
            QColor const c = frame.pixelColor(x, y);
            if (c.green() > 128 && c.blue() > 128)
                ++count;
        }
    return count;
}

using Maker = std::function<std::unique_ptr<IPainter>(MetaInfo const&, std::shared_ptr<SteppedClock> const&)>;

struct PainterKind
{
    char const* name;
    AnimationType type;
    Maker make;
};

enum class TextArrives
{
    AtStart,
    DuringEntrance,
    AtRest
};

// The custom title's own two frames (500 ms in all); the other types have none.
AnimationFiles filesOf(AnimationType type)
{
    if (type != AnimationType::Custom)
        return {};
    return {painters_fixture::animationFile(Qt::red, 200), painters_fixture::animationFile(Qt::red, 300)};
}

QImage drawn(IPainter& painter)
{
    QImage frame = painters_fixture::emptyFrame();
    painter.drawLowerThird(&frame);
    return frame;
}

TEST(TickerAtRest, ATooWideTextRunsAfterTheEntranceAsThePlainPainterRunsIt)
{
    painters_fixture::registerFonts();
    PainterKind const kinds[] = {
        {"fade_in_left", AnimationType::FadeInLeft,
         [](MetaInfo const& info, auto const& clock) {
             return std::make_unique<AnimationFadeInLeftPainter>(info, AnimationFiles{}, clock);
         }},
        {"custom", AnimationType::Custom,
         [](MetaInfo const& info, auto const& clock) {
             return std::make_unique<AnimationCustomPainter>(info, filesOf(AnimationType::Custom), clock);
         }},
    };
    struct Arrival
    {
        char const* name;
        TextArrives when;
    } const arrivals[] = {{"at_start", TextArrives::AtStart},
                          {"during_entrance", TextArrives::DuringEntrance},
                          {"at_rest", TextArrives::AtRest}};
    QString const longText = QStringLiteral("News 1");
    QString const shortText = QStringLiteral("N");

    for (PainterKind const& kind : kinds) {
        for (Arrival const& arrival : arrivals) {
            SCOPED_TRACE(std::string(kind.name) + " " + arrival.name);
            auto const clock = std::make_shared<SteppedClock>();
            MetaInfo const finalTitle = narrowTitle(kind.type, longText);
            std::unique_ptr<IPainter> const painter =
                kind.make(narrowTitle(kind.type, arrival.when == TextArrives::AtStart ? longText : shortText), clock);
            painter->playAnimation();
            // Frames of the entrance; the first frame drawn after it is the first frame at rest.
            int const lengthMs = kind.type == AnimationType::Custom ? 500 : 1000;
            for (int ms = 0; ms < lengthMs; ms += 100) {
                if (ms == 300 && arrival.when == TextArrives::DuringEntrance)
                    painter->updateLowerThird(finalTitle, filesOf(kind.type));
                drawn(*painter);
                clock->step(100);
            }
            clock->step(1);
            if (arrival.when == TextArrives::AtRest) {
                painter->updateLowerThird(finalTitle,
                                          kind.type == AnimationType::Custom
                                              ? AnimationFiles{painters_fixture::animationFile(Qt::red, 200),
                                                               painters_fixture::animationFile(Qt::red, 300)}
                                              : AnimationFiles{});
            }

            // The plain painter starts its ticker where the animated one starts it at rest.
            AnimationNonePainter plain(narrowTitle(AnimationType::None, longText), AnimationFiles{});
            constexpr int frames = 30;
            int withText = 0;
            QImage previous;
            for (int i = 0; i < frames; ++i) {
                QImage const frame = drawn(*painter);
                QImage const reference = drawn(plain);
                if (i < 3)
                    test_support::keepPicture(
                        frame, QStringLiteral("ticker_at_rest_%1_%2_%3").arg(kind.name, arrival.name).arg(i));
                EXPECT_EQ(frame, reference)
                    << "frame " << i << " text " << textPixels(frame) << " plain " << textPixels(reference);
                if (textPixels(frame) > 20) {
                    ++withText;
                    // A text in view moves on with every frame.
                    EXPECT_NE(frame, previous) << "frame " << i;
                }
                previous = frame;
                clock->step(40);
            }
            // The ticker leaves the block empty only between two passes of the text.
            EXPECT_GE(withText, frames / 2);
        }
    }
}

} // namespace ticker_at_rest_test
