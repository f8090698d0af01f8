// The Video view of the real program, started as a process on the test's own X server with a private home, and
// used as a person uses it through the X server (tests/main/program_probe.h), with a numbered movie in the live
// scene whose numbers are read from the screen:
// - the OpenGL live preview chosen there is stored as 2, the live preview becomes the OpenGL one at once (on Mesa's
//   llvmpipe under Xvfb) and shows the movie going on, and so after a restart.

#include "tests/main/live_preview.h"
#include "tests/support/pictures.h"
#include "tests/support/pulse_stack.h"
#include "tests/support/sqlite_cli.h"
#include "tests/support/test_main.h"

#include <gtest/gtest.h>

#include <QImage>

#include <memory>
#include <ostream>

VZ_USE_TEST_MAIN(core_application);

namespace settings_video_test {

using namespace program_probe;

// The live preview shows the movie going on: two numbers read a while apart, the later one higher.
bool showsMovieGoingOn(x_windows::Connection& x, QRect const& place, std::string* seen)
{
    int first = -1;
    int later = -1;
    bool const going = waitUntil(
        [&] {
            int const now = live_preview::shownFrameNumber(x, place);
            if (first < 0)
                first = now;
            later = now;
            return first >= 0 && later > first;
        },
        15000);
    *seen = "numbers read " + std::to_string(first) + " then " + std::to_string(later);
    return going;
}

// The live scene plays a numbered movie of the output's shape, over and over.
class LivePreview : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A movie plays at the pace of its sound, which needs a sound server to play on.
        sound = std::make_unique<test_support::PulseStack>(test_support::PulseStack::Server::PulseAudio);
        program.runtimeFolder = qEnvironmentVariable("XDG_RUNTIME_DIR");
        movie = program.home.path() + QStringLiteral("/numbered.mp4");
        test_support::movie_files::makeNumberedMovie(
            movie,
            {.width = 640, .height = 360, .fps = 25, .seconds = 20.0, .audio = test_support::movie_files::Audio::Tone});
        ASSERT_EQ(program.seed(qEnvironmentVariable("VZ_SEEDER_BINARY"), {QStringLiteral("--movie"), movie}), 0);
    }

    std::optional<Shown> livePreview() { return live_preview::find(program); }

    QString storedRendererMode()
    {
        return test_support::sqliteQuery(program.settingsFile(),
                                         QStringLiteral("SELECT hex(substr(data, -1)) FROM value WHERE name = "
                                                        "'live_renderer_mode';"));
    }

    std::unique_ptr<test_support::PulseStack> sound;
    Program program;
    QString movie;
};

TEST_F(LivePreview, OpenGLChosenOnTheVideoViewIsStoredAsTwoAndThePreviewDrawsWithIt)
{
    ASSERT_TRUE(program.start()) << program.errors();
    x_windows::Connection x;
    std::optional<Shown> const before = livePreview();
    ASSERT_TRUE(before);
    EXPECT_EQ(before->type, QStringLiteral("ui::video::LiveRenderer")) << "the automatic mode draws in software";
    EXPECT_TRUE(program.openGLWidgets().isEmpty());
    {
        std::string seenSoftware;
        EXPECT_TRUE(showsMovieGoingOn(x, before->place, &seenSoftware)) << seenSoftware;
        QImage software;
        live_preview::shownFrameNumber(x, before->place, &software);
        test_support::keepPicture(software, QStringLiteral("settings_window_software_preview"));
    }

    ASSERT_TRUE(program.openView(5));
    ASSERT_TRUE(program.choose(QStringLiteral("renderer"), QStringLiteral("ui::settings::view::Video"),
                               QStringLiteral("OpenGL")))
        << program.ask(QStringLiteral("find\trenderer\t*\t*")).join(QLatin1Char('|')).toStdString() << " ROWS "
        << program.ask(QStringLiteral("rows")).join(QLatin1Char('|')).toStdString() << " VIEW "
        << program.ask(QStringLiteral("find\t*\tui::settings::view::Video\t*")).join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(waitUntil([&] { return storedRendererMode() == QStringLiteral("02"); }, 5000))
        << storedRendererMode().toStdString();

    // The preview is made again as the OpenGL one, on a valid context of Mesa's software rasteriser.
    ASSERT_TRUE(waitUntil([&] { return !program.openGLWidgets().isEmpty(); }, 10000));
    QStringList const gl = program.openGLWidgets().first().split(QLatin1Char('\t'));
    EXPECT_EQ(gl.value(0), QStringLiteral("ui::video::LiveGLRenderer"));
    EXPECT_EQ(gl.value(1), QStringLiteral("1")) << "the context is not valid";
    EXPECT_TRUE(gl.value(2).contains(QStringLiteral("llvmpipe"))) << gl.value(2).toStdString();
    std::optional<Shown> const after = livePreview();
    ASSERT_TRUE(after);
    EXPECT_EQ(after->type, QStringLiteral("ui::video::LiveGLRenderer"));
    std::string seen;
    EXPECT_TRUE(showsMovieGoingOn(x, after->place, &seen)) << seen;
    QImage shown;
    live_preview::shownFrameNumber(x, after->place, &shown);
    test_support::keepPicture(shown, QStringLiteral("settings_window_opengl_preview"));

    // The stored choice holds over a restart.
    program.stop();
    ASSERT_TRUE(program.start()) << program.errors();
    std::optional<Shown> const restarted = livePreview();
    ASSERT_TRUE(restarted);
    EXPECT_EQ(restarted->type, QStringLiteral("ui::video::LiveGLRenderer"));
    EXPECT_TRUE(showsMovieGoingOn(x, restarted->place, &seen)) << seen;
}

} // namespace settings_video_test
