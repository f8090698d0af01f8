#include "libcore/video/presentation/converting_queue.h"
#include "libcore/video/presentation/presentation_control.h"
#include "libcore/video/presentation/presentation_explorer.h"

#include "libcore/media/i_video_sample.h"
#include "tests/libcore/video/presentation/presentation_test_support.h"
#include "tests/support/neutral_core.h"
#include "tests/support/test_main.h"

#include <QDir>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <set>
#include <vector>

VZ_USE_TEST_MAIN(gui_application);

using namespace core::video::presentation;

// These tests run LibreOffice itself, once each; its start takes tens of seconds on a loaded machine.

namespace {

constexpr int kOfficeWaitMs = 120000;

// Runs the event loop until the condition holds or the time is up, asleep between events: the office program runs
// for seconds, and a loop that only polls would spend as much processor time as the office itself. A tick wakes the
// loop for conditions that no event of this thread makes true.
bool waitFor(std::function<bool()> const& condition, int timeoutMs = presentation_test::kWaitMs)
{
    QDeadlineTimer const deadline(timeoutMs);
    QTimer tick;
    tick.start(10);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

class OfficeTest : public presentation_test::FakeOfficeTest
{
protected:
    void SetUp() override
    {
        FakeOfficeTest::SetUp();
        qRegisterMetaType<ConvertingInfo>();
        qRegisterMetaType<Error>();
        ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty());
    }

    QString deck(QString const& name, int slides)
    {
        QString const path = folder.filePath(name);
        EXPECT_TRUE(test_support::writeTestPresentation(path, slides));
        return path;
    }

    test_support::NeutralCore core;
};

using PresentationOfficeQueueTest = OfficeTest;
using PresentationOfficeDeckTest = OfficeTest;
using PresentationOfficeUnreadableTest = OfficeTest;
using PresentationOfficeReconversionTest = OfficeTest;

} // namespace

// A conversion that hangs is stopped at the time-out with error 3, and the job behind it converts.
TEST_F(PresentationOfficeQueueTest, HungConversionEndsWithError3AndTheNextConverts)
{
    useConverter(QStringLiteral("case \"$document\" in *hang*) sleep 300;; *) exec soffice \"$@\";; esac"));
    ConvertingQueue queue;
    QSignalSpy finished(&queue, &ConvertingQueue::finished);
    queue.setConversionTimeout(std::chrono::milliseconds(1500));
    ConvertingInfo const hanging{presentation(QStringLiteral("hang.odp")), folder.filePath(QStringLiteral("a")),
                                 NoError};
    ASSERT_TRUE(QDir().mkpath(hanging.destinationPath));
    queue.add(hanging);
    // The job behind it gets the full time: set before it starts, after the first one did.
    queue.setConversionTimeout(platform::presentation::kConversionTimeout);
    ConvertingInfo const next{deck(QStringLiteral("next.odp"), 2), folder.filePath(QStringLiteral("b")), NoError};
    ASSERT_TRUE(QDir().mkpath(next.destinationPath));
    queue.add(next);

    ASSERT_TRUE(waitFor([&] { return finished.size() == 2; }, kOfficeWaitMs)) << finished.size();
    EXPECT_EQ(finished.at(0).at(0).value<ConvertingInfo>().presentationPath, hanging.presentationPath);
    EXPECT_EQ(finished.at(0).at(0).value<ConvertingInfo>().error, UnknownError);
    EXPECT_EQ(finished.at(1).at(0).value<ConvertingInfo>().presentationPath, next.presentationPath);
    EXPECT_EQ(finished.at(1).at(0).value<ConvertingInfo>().error, NoError);
    EXPECT_EQ(QDir(next.destinationPath).entryList({QStringLiteral("*.jpeg")}, QDir::Files),
              QStringList({QStringLiteral("slide.001.jpeg"), QStringLiteral("slide.002.jpeg")}));
}

// A deck of twelve slides whose own name holds dots loads in batches of 5, 5 and 2, and each slide becomes a frame.
TEST_F(PresentationOfficeDeckTest, TwelveSlidesOfADottedNameAllBecomeFrames)
{
    ConvertingQueue queue;
    PresentationControl control(&core, &queue, deck(QStringLiteral("Q3.review.v2.final.odp"), 12));
    control.startUploadPresentation();
    ASSERT_TRUE(waitFor([&] { return control.state() != PresentationControl::Converting; }, kOfficeWaitMs));
    ASSERT_EQ(control.state(), PresentationControl::Converted) << int(control.error());
    ASSERT_EQ(control.slideCount(), 12);

    std::set<core::media::IVideoSample*> frames;
    for (int slide = 11; slide >= 0; --slide) {
        SCOPED_TRACE(slide);
        control.setSlide(slide);
        std::shared_ptr<core::media::IVideoSample> frame;
        ASSERT_TRUE(waitFor([&] { return (frame = control.currentSlide()) != nullptr; }));
        EXPECT_EQ(frame->size(), QSize(1920, 1080));
        frames.insert(frame.get());
    }
    EXPECT_EQ(frames.size(), 12u);
}

// A file LibreOffice cannot open ends its conversion with error 2, which the explorer passes on with the path.
TEST_F(PresentationOfficeUnreadableTest, FileTheOfficeCannotOpenEndsWithItsError)
{
    QString const path = folder.filePath(QStringLiteral("broken.odp"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("PK\x03\x04 this is not a presentation");
    }
    PresentationExplorer explorer(&core);
    QSignalSpy errors(&explorer, &PresentationExplorer::errorOccurred);
    auto const control = explorer.createPresentation(path);
    control->startUploadPresentation();
    ASSERT_TRUE(waitFor([&] { return control->state() != PresentationControl::Converting; }, kOfficeWaitMs));
    EXPECT_EQ(control->state(), PresentationControl::NotConverted);
    EXPECT_EQ(control->error(), PresentationNotOpened);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors.at(0).at(0).toString(), path);
    EXPECT_EQ(errors.at(0).at(1).value<Error>(), PresentationNotOpened);
}

// The deck changes on disk and is converted again: the control then holds the new deck's slides, once each, and
// none of the old deck's. The old deck is only there to be replaced: the stand-in converter makes its four slides
// (LibreOffice's conversion of a deck is the deck test's), and LibreOffice converts the changed deck.
TEST_F(PresentationOfficeReconversionTest, ChangedDeckConvertedAgainReplacesTheSlides)
{
    ConvertingQueue queue;
    useConverter(convertsTo(4));
    QString const path = presentation(QStringLiteral("talk.odp"));
    PresentationControl control(&core, &queue, path);
    control.startUploadPresentation();
    ASSERT_TRUE(waitFor([&] { return control.state() != PresentationControl::Converting; }, kOfficeWaitMs));
    ASSERT_EQ(control.state(), PresentationControl::Converted) << int(control.error());
    ASSERT_EQ(control.slideCount(), 4);
    // Every old slide shown, so that each has its frame; they are held, so that no new frame can take the address
    // of an old one.
    std::vector<std::shared_ptr<core::media::IVideoSample>> oldFrames;
    for (int slide = 3; slide >= 0; --slide) {
        control.setSlide(slide);
        std::shared_ptr<core::media::IVideoSample> frame;
        ASSERT_TRUE(waitFor([&] { return (frame = control.currentSlide()) != nullptr; }));
        oldFrames.push_back(frame);
    }
    control.setSlide(3);
    EXPECT_EQ(runs(), QStringList({QStringLiteral("start talk.odp"), QStringLiteral("end talk.odp")}));

    qunsetenv(platform::presentation::kConverterProgramVariable);
    ASSERT_TRUE(test_support::writeTestPresentation(path, 2));
    control.startUploadPresentation();
    ASSERT_TRUE(waitFor([&] { return control.state() != PresentationControl::Converting; }, kOfficeWaitMs));
    ASSERT_EQ(control.state(), PresentationControl::Converted) << int(control.error());
    EXPECT_EQ(control.slideCount(), 2);
    EXPECT_EQ(control.currentSlideNumber(), 1);
    std::set<core::media::IVideoSample*> frames;
    for (int slide = 0; slide < 2; ++slide) {
        SCOPED_TRACE(slide);
        control.setSlide(slide);
        std::shared_ptr<core::media::IVideoSample> frame;
        ASSERT_TRUE(waitFor([&] { return (frame = control.currentSlide()) != nullptr; }));
        EXPECT_EQ(std::count(oldFrames.begin(), oldFrames.end(), frame), 0) << "a frame of the old deck";
        EXPECT_EQ(frame->size(), QSize(1920, 1080));
        frames.insert(frame.get());
    }
    EXPECT_EQ(frames.size(), 2u);
}
