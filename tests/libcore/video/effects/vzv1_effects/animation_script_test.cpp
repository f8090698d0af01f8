#include "libcore/video/effects/vzv1/animation.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

using core::video::effects::vzv1::Animation;

namespace animation_script_test {

std::string parseFailure(QString const& script)
{
    try {
        Animation animation(script);
    } catch (std::runtime_error const& error) {
        return error.what();
    }
    return {};
}

// The file names the animation passes through in `steps` steps, starting with the current one.
std::vector<QString> walk(Animation& animation, int steps)
{
    std::vector<QString> files{animation.currentFrameFile()};
    for (int i = 0; i < steps; ++i) {
        animation.gotoNextFrame();
        files.push_back(animation.currentFrameFile());
    }
    return files;
}

struct Anchors
{
    bool left, top, right, bottom;
};

Anchors anchorsOf(Animation const& animation)
{
    Anchors anchors{};
    animation.currentFrameAnchors(&anchors.left, &anchors.top, &anchors.right, &anchors.bottom);
    return anchors;
}

} // namespace animation_script_test

using namespace animation_script_test;

TEST(Vzv1AnimationScript, ReadsLoopsFramesPositionAndAnchorsOfAScriptWithCrLfLines)
{
    Animation animation(QStringLiteral("<?xml version=\"1.0\"?>\r\n"
                                       "<Animation>\r\n"
                                       "  <!-- made by hand -->\r\n"
                                       "  <MainLoop Anchor=\"LEFT BOTTOM\" PositionX=\"12.5\" PositionY=\"-3\">\r\n"
                                       "\t<Frame FileName=\"frames/a.png\" Delay=\"0.1\"/>\r\n"
                                       "    <Frame FileName=\"frames/b.png\" Delay=\"0.05\"/>   \r\n"
                                       "  </MainLoop>\r\n"
                                       "</Animation>\r\n"));
    EXPECT_EQ(animation.currentFrameFile(), "frames/a.png");
    EXPECT_EQ(animation.currentFrameDuration(), 100u);
    EXPECT_EQ(animation.currentFramePosition(), QPointF(12.5, -3));
    Anchors const anchors = anchorsOf(animation);
    EXPECT_TRUE(anchors.left);
    EXPECT_FALSE(anchors.top);
    EXPECT_FALSE(anchors.right);
    EXPECT_TRUE(anchors.bottom);
    animation.gotoNextFrame();
    EXPECT_EQ(animation.currentFrameFile(), "frames/b.png");
    EXPECT_EQ(animation.currentFrameDuration(), 50u);
    // One loop only: it repeats.
    animation.gotoNextFrame();
    EXPECT_EQ(animation.currentFrameFile(), "frames/a.png");
}

TEST(Vzv1AnimationScript, DelaysInMilliseconds)
{
    struct Case
    {
        char const* delay;
        unsigned milliseconds;
    };
    // Text that is not a number counts as 0; a negative delay is held at 0 so the frame is left at the next step
    // instead of never; values past the 32-bit range stay at its end.
    Case const cases[] = {{"0.1", 100}, {"0.05", 50}, {"2", 2000}, {"0.0019", 1},  {"0.9999", 999},
                          {"abc", 0},   {"nan", 0},   {"-1", 0},   {"-0.0005", 0}, {"1e12", 2147483647u}};
    for (auto const& c : cases) {
        Animation animation(
            QStringLiteral("<MainLoop >\n<Frame FileName=\"y.png\" Delay=\"%1\"/>\n</MainLoop>\n").arg(c.delay));
        EXPECT_EQ(animation.currentFrameDuration(), c.milliseconds) << c.delay;
    }
}

TEST(Vzv1AnimationScript, LinesThatAreNoFrameLinesAreIgnored)
{
    Animation animation(QStringLiteral("<MainLoop >\n"
                                       "<Frame FileName=\"blank.png\" Delay=\"0.1\" />\n"
                                       "<Frame Delay=\"0.1\" FileName=\"order.png\"/>\n"
                                       "<Frame FileName=\"two.png\"  Delay=\"0.1\"/>\n"
                                       "<Frame FileName=\"\" Delay=\"0.1\"/>\n"
                                       "<Frame FileName=\"empty.png\" Delay=\"\"/>\n"
                                       "<Frame FileName=\"tail.png\" Delay=\"0.1\"/> more\n"
                                       "<frame FileName=\"case.png\" Delay=\"0.1\"/>\n"
                                       "<Frame FileName=\"good.png\" Delay=\"0.2\"/>\n"
                                       "</MainLoop>\n"));
    EXPECT_EQ(walk(animation, 2), (std::vector<QString>{"good.png", "good.png", "good.png"}));
}

TEST(Vzv1AnimationScript, ScriptsThatStoreNoLoopFail)
{
    char const* const scripts[] = {
        "",
        "<Animation></Animation>",
        // The only loop is empty.
        "<MainLoop >\n</MainLoop>\n",
        // Frames without any closing line are never stored.
        "<MainLoop >\n<Frame FileName=\"a.png\" Delay=\"0.1\"/>\n",
        // The closing tag must begin the line.
        "<MainLoop >\n<Frame FileName=\"a.png\" Delay=\"0.1\"/> </MainLoop>\n",
        // Binary junk.
        "\x01\x02\xff\xfe<<<>>>\n\n\n",
    };
    for (char const* script : scripts)
        EXPECT_EQ(parseFailure(QString::fromLatin1(script)), "Failed to parse animation script") << script;
}

TEST(Vzv1AnimationScript, EmptyLoopsAreNotStoredAndFramesBeforeAnyLoopGoToTheFirst)
{
    Animation animation(QStringLiteral("<Frame FileName=\"early.png\" Delay=\"0.1\"/>\n"
                                       "<ActionLoop Anchor=\"RIGHT\">\n"
                                       "</ActionLoop>\n"
                                       "<MainLoop TOPPING=\"x\" PositionX=\"a\" PositionY=\"7\">\n"
                                       "<Frame FileName=\"main.png\" Delay=\"0.1\"/>\n"
                                       "</MainLoop>\n"));
    // The frame before any opening line went into a loop that was never closed, the empty action loop was
    // dropped, so the main loop is the one that was closed with a frame.
    EXPECT_EQ(walk(animation, 3), (std::vector<QString>(4, "main.png")));
    // TOP inside another word counts; a position value that is no number counts as 0.
    Anchors const anchors = anchorsOf(animation);
    EXPECT_TRUE(anchors.top);
    EXPECT_FALSE(anchors.left || anchors.right || anchors.bottom);
    EXPECT_EQ(animation.currentFramePosition(), QPointF(0, 7));
}

TEST(Vzv1AnimationScript, ASecondClosingLineStoresTheSameLoopAgainAndLaterFramesJoinIt)
{
    Animation animation(QStringLiteral("<Frame FileName=\"a.png\" Delay=\"0.1\"/>\n"
                                       "</MainLoop>\n"
                                       "<Frame FileName=\"b.png\" Delay=\"0.1\"/>\n"
                                       "</MainLoop>\n"));
    // Both stored loops are the one loop of a and b, whichever is chosen.
    std::srand(3);
    EXPECT_EQ(walk(animation, 5), (std::vector<QString>{"a.png", "b.png", "a.png", "b.png", "a.png", "b.png"}));
}

TEST(Vzv1AnimationScript, ThreeLoopsFollowTheSeededGeneratorAndActionLoopsReturnToTheMainLoop)
{
    QString const script = QStringLiteral("<MainLoop >\n"
                                          "<Frame FileName=\"m1\" Delay=\"0.1\"/>\n"
                                          "<Frame FileName=\"m2\" Delay=\"0.1\"/>\n"
                                          "</MainLoop>\n"
                                          "<ActionLoop Anchor=\"RIGHT\" PositionX=\"5\" PositionY=\"6\">\n"
                                          "<Frame FileName=\"a1\" Delay=\"0.2\"/>\n"
                                          "</ActionLoop>\n"
                                          "<ActionLoop >\n"
                                          "<Frame FileName=\"b1\" Delay=\"0.3\"/>\n"
                                          "<Frame FileName=\"b2\" Delay=\"0.3\"/>\n"
                                          "</ActionLoop>\n");
    std::vector<std::vector<QString>> const loops{{"m1", "m2"}, {"a1"}, {"b1", "b2"}};
    for (unsigned seed : {1u, 2u, 42u, 2026u}) {
        Animation animation(script);
        std::srand(seed);
        std::vector<QString> const seen = walk(animation, 60);

        // The same walk made by hand with the generator seeded alike.
        std::srand(seed);
        std::vector<QString> expected;
        int loop = 0;
        int frame = 0;
        bool sawAction = false;
        expected.push_back(loops[0][0]);
        for (int i = 0; i < 60; ++i) {
            if (++frame == int(loops[loop].size())) {
                frame = 0;
                loop = loop == 0 ? std::rand() % 3 : 0;
                sawAction = sawAction || loop != 0;
            }
            expected.push_back(loops[loop][frame]);
        }
        EXPECT_EQ(seen, expected) << "seed " << seed;
        EXPECT_TRUE(sawAction) << "seed " << seed;
        for (std::size_t i = 1; i < seen.size(); ++i) {
            // An action loop ends into the main loop's first frame, never straight into an action loop.
            if (seen[i - 1] == "a1" || seen[i - 1] == "b2") {
                EXPECT_EQ(seen[i], "m1") << "seed " << seed << " step " << i;
            }
        }
    }
}

TEST(Vzv1AnimationScript, PositionAndAnchorsAreThoseOfTheCurrentLoop)
{
    Animation animation(QStringLiteral("<MainLoop Anchor=\"LEFT\">\n"
                                       "<Frame FileName=\"m\" Delay=\"0\"/>\n"
                                       "</MainLoop>\n"
                                       "<ActionLoop Anchor=\"RIGHT BOTTOM\" PositionX=\"5\" PositionY=\"6\">\n"
                                       "<Frame FileName=\"a\" Delay=\"0\"/>\n"
                                       "</ActionLoop>\n"));
    for (int i = 0; i < 64 && animation.currentFrameFile() != "a"; ++i)
        animation.gotoNextFrame();
    ASSERT_EQ(animation.currentFrameFile(), "a");
    EXPECT_EQ(animation.currentFramePosition(), QPointF(5, 6));
    Anchors const anchors = anchorsOf(animation);
    EXPECT_FALSE(anchors.left || anchors.top);
    EXPECT_TRUE(anchors.right && anchors.bottom);
    animation.gotoNextFrame();
    EXPECT_EQ(animation.currentFrameFile(), "m");
    EXPECT_EQ(animation.currentFramePosition(), QPointF(0, 0));
    EXPECT_TRUE(anchorsOf(animation).left);
}
