#include "platform/presentation/slide_conversion.h"

#include "tests/support/pdf_fixtures.h"
#include "tests/support/presentation_fixtures.h"
#include "tests/support/test_main.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

VZ_USE_TEST_MAIN(gui_application);

using platform::presentation::ConversionResult;
using platform::presentation::SlideConversion;

namespace {

constexpr int kWaitMs = 30000;

// A folder with a two-page PDF and room for stand-in office programs, presentations and slides.
class SlideConversionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qRegisterMetaType<ConversionResult>();
        ASSERT_TRUE(folder.isValid());
        pdf = folder.filePath(QStringLiteral("fixture.pdf"));
        ASSERT_TRUE(test_support::writeTestPdf(pdf, {test_support::a4LandscapePoints, test_support::a4PortraitPoints}));
        slides = folder.filePath(QStringLiteral("slides"));
        ASSERT_TRUE(QDir().mkpath(slides));
    }

    void TearDown() override { qunsetenv(platform::presentation::kConverterProgramVariable); }

    // The stand-in office program for the next conversions.
    void useConverter(QString const& body)
    {
        QString const script = test_support::writeConverterScript(folder.path(), QStringLiteral("office"), body);
        ASSERT_FALSE(script.isEmpty());
        qputenv(platform::presentation::kConverterProgramVariable, QFile::encodeName(script));
    }

    // A converter that makes the fixture's PDF of whatever it is given.
    QString copiesFixture() const { return QStringLiteral("cp '%1' \"$out/made.pdf\"").arg(pdf); }

    QString presentation(QString const& name) const
    {
        QString const path = folder.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write("deck");
        return path;
    }

    ConversionResult convert(SlideConversion& conversion, QString const& path)
    {
        QSignalSpy finished(&conversion, &SlideConversion::finished);
        EXPECT_TRUE(conversion.start(path, slides));
        EXPECT_TRUE(finished.wait(kWaitMs));
        EXPECT_EQ(finished.size(), 1);
        return finished.isEmpty() ? ConversionResult{} : finished.first().first().value<ConversionResult>();
    }

    QTemporaryDir folder;
    QString pdf;
    QString slides;
};

} // namespace

// The presentation's path is one argument of the office program, whatever it holds; the slides are named by us.
TEST_F(SlideConversionTest, PathReachesTheConverterAsOneArgument)
{
    QString const record = folder.filePath(QStringLiteral("argument"));
    useConverter(QStringLiteral("printf '%s' \"$document\" > '%1'\n").arg(record) + copiesFixture());
    QString const names[] = {
        QStringLiteral("-starts-with-a-dash.odp"),
        QStringLiteral("--convert-to"),
        QStringLiteral("it's a \"quoted\" deck.odp"),
        QStringLiteral("two\nlines.odp"),
        QStringLiteral("no dot at all"),
        QStringLiteral("Q3.review.v2.final.pptx"),
        QStringLiteral("$(touch injected) `touch injected`; touch injected.key"),
    };
    SlideConversion conversion;
    for (QString const& name : names) {
        SCOPED_TRACE(name.toStdString());
        QString const path = presentation(name);
        ConversionResult const result = convert(conversion, path);
        EXPECT_EQ(result.status, ConversionResult::Converted) << result.details.toStdString();
        EXPECT_EQ(test_support::readTextFile(record), QFileInfo(path).absoluteFilePath());
        EXPECT_EQ(result.slides, QStringList({QDir(slides).absoluteFilePath(QStringLiteral("slide.001.jpeg")),
                                              QDir(slides).absoluteFilePath(QStringLiteral("slide.002.jpeg"))}));
    }
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("injected"))));
    EXPECT_FALSE(QFileInfo::exists(QDir::current().filePath(QStringLiteral("injected"))));
}

// Slides are rendered kSlideHeight pixels high in the page's proportions; earlier slides of ours do not linger.
TEST_F(SlideConversionTest, RendersEveryPageAndReplacesEarlierSlides)
{
    QFile stale(QDir(slides).filePath(QStringLiteral("slide.009.jpeg")));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    useConverter(copiesFixture());
    SlideConversion conversion;
    ConversionResult const result = convert(conversion, presentation(QStringLiteral("deck.odp")));
    ASSERT_EQ(result.status, ConversionResult::Converted) << result.details.toStdString();
    EXPECT_EQ(QDir(slides).entryList({QStringLiteral("*.jpeg")}, QDir::Files),
              QStringList({QStringLiteral("slide.001.jpeg"), QStringLiteral("slide.002.jpeg")}));
    // 842 x 595 points and 595 x 842 points, each 1080 pixels high.
    EXPECT_EQ(test_support::identifyImages(result.slides),
              QStringList({QStringLiteral("JPEG 1529x1080"), QStringLiteral("JPEG 764x1080")}));
}

TEST_F(SlideConversionTest, EachFailureOfTheConverterHasItsStatus)
{
    struct Case
    {
        char const* what;
        QString body;
        ConversionResult::Status status;
    };
    Case const cases[] = {
        {"exits with an error", QStringLiteral("echo 'Error: source file could not be loaded'; exit 1"),
         ConversionResult::PresentationNotConverted},
        {"exits cleanly without a PDF", QStringLiteral("echo 'Error: source file could not be loaded'; exit 0"),
         ConversionResult::PresentationNotConverted},
        {"crashes", QStringLiteral("kill -SEGV $$"), ConversionResult::ConverterCrashed},
        {"makes a PDF that is none", QStringLiteral("printf 'not a PDF' > \"$out/made.pdf\""),
         ConversionResult::NoSlides},
    };
    SlideConversion conversion;
    QString const path = presentation(QStringLiteral("deck.odp"));
    for (Case const& each : cases) {
        SCOPED_TRACE(each.what);
        useConverter(each.body);
        ConversionResult const result = convert(conversion, path);
        EXPECT_EQ(result.status, each.status) << result.details.toStdString();
        EXPECT_TRUE(result.slides.isEmpty());
    }

    qputenv(platform::presentation::kConverterProgramVariable,
            QFile::encodeName(folder.filePath(QStringLiteral("no-such-office"))));
    EXPECT_EQ(convert(conversion, path).status, ConversionResult::ConverterNotStarted);
}

// A missing file never reaches the office program, and the end is reported later, not from inside start().
TEST_F(SlideConversionTest, MissingPresentationEndsLaterWithoutTheConverter)
{
    QString const record = folder.filePath(QStringLiteral("ran"));
    useConverter(QStringLiteral("touch '%1'").arg(record));
    SlideConversion conversion;
    QSignalSpy finished(&conversion, &SlideConversion::finished);
    ASSERT_TRUE(conversion.start(folder.filePath(QStringLiteral("gone.odp")), slides));
    EXPECT_TRUE(finished.isEmpty());
    EXPECT_FALSE(conversion.start(folder.filePath(QStringLiteral("other.odp")), slides));
    ASSERT_TRUE(finished.wait(kWaitMs));
    EXPECT_EQ(finished.first().first().value<ConversionResult>().status, ConversionResult::PresentationNotConverted);
    EXPECT_FALSE(conversion.isRunning());
    EXPECT_FALSE(QFileInfo::exists(record));
}

// A hung office program is stopped at the time-out with everything it started, and the next conversion runs.
TEST_F(SlideConversionTest, HangingConverterIsStoppedWithItsChildrenAtTheTimeout)
{
    QString const pidFile = folder.filePath(QStringLiteral("pid"));
    useConverter(QStringLiteral("sleep 300 &\necho $! > '%1'\nwait").arg(pidFile));
    SlideConversion conversion;
    conversion.setTimeout(std::chrono::milliseconds(1500));
    QElapsedTimer clock;
    clock.start();
    ConversionResult const result = convert(conversion, presentation(QStringLiteral("deck.odp")));
    EXPECT_EQ(result.status, ConversionResult::TimedOut);
    EXPECT_GE(clock.elapsed(), 1400);

    // The sleeping grandchild is gone, or at most a zombie waiting for a reaper. A killed process may still be
    // seen running for a moment while the kernel ends it; one that was never signalled would sleep on.
    QString const pid = test_support::readTextFile(pidFile).trimmed();
    ASSERT_FALSE(pid.isEmpty());
    QString stat;
    EXPECT_TRUE(test_support::processEnds(pid, 5000, &stat)) << stat.toStdString();

    useConverter(copiesFixture());
    EXPECT_EQ(convert(conversion, presentation(QStringLiteral("deck.odp"))).status, ConversionResult::Converted);
}

// The time-out bounds the whole conversion, from the office program's start to the last slide: an office program
// that takes two seconds and hands over a deck whose slides take far longer to render is stopped at the time-out,
// not a time-out after its own end (4.5 s), and none of the slides rendered so far is left as if it were the deck.
// A slide in the middle of its drawing may hold the stop back by up to a slide's time (about a second here, more on
// a loaded machine).
TEST_F(SlideConversionTest, TimeOutAlsoBoundsTheRenderingOfTheSlides)
{
    QString const slow = folder.filePath(QStringLiteral("slow.pdf"));
    ASSERT_TRUE(test_support::writeSlowPdf(slow, 12));
    useConverter(QStringLiteral("sleep 2\ncp '%1' \"$out/made.pdf\"").arg(slow));
    SlideConversion conversion;
    conversion.setTimeout(std::chrono::milliseconds(2500));
    QElapsedTimer clock;
    clock.start();
    ConversionResult const result = convert(conversion, presentation(QStringLiteral("deck.odp")));
    qint64 const elapsed = clock.elapsed();
    EXPECT_EQ(result.status, ConversionResult::TimedOut) << result.details.toStdString();
    EXPECT_TRUE(result.slides.isEmpty());
    EXPECT_TRUE(result.details.contains(QStringLiteral("2500 ms"))) << result.details.toStdString();
    // A coarse timer may fire up to 5 % early.
    EXPECT_GE(elapsed, 2350);
    EXPECT_LT(elapsed, 3900);

    // The next conversion starts once the stopped rendering has ended and cleared its slides away.
    useConverter(copiesFixture());
    ConversionResult const next = convert(conversion, presentation(QStringLiteral("deck.odp")));
    EXPECT_EQ(next.status, ConversionResult::Converted) << next.details.toStdString();
    EXPECT_EQ(QDir(slides).entryList({QStringLiteral("*.jpeg")}, QDir::Files),
              QStringList({QStringLiteral("slide.001.jpeg"), QStringLiteral("slide.002.jpeg")}));
}
