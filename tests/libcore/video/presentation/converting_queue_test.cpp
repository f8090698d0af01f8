/*
 * Drives the queue that converts presentations to slide images, and the converters that feed it,
 * against a shell script standing in for the office program. A test installs a script with
 * useConverter, adds jobs directly or through PresentationConverter, then waits until the signal
 * spies have recorded the expected reports. The runs() list and the files on disk show what the
 * script really did. Results arrive as signals, so a spy has to be connected before the job it
 * watches is added.
 */
#include "libcore/video/presentation/converting_queue.h"
#include "libcore/video/presentation/presentation_converter.h"

#include "tests/libcore/video/presentation/presentation_test_support.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_main.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

#include <memory>

VZ_USE_TEST_MAIN(gui_application);

using namespace core::video::presentation;

namespace {

// Prepares what the queue tests share: the meta types their spies need, and jobs whose destination
// folder already exists.
class ConvertingQueueTest : public presentation_test::FakeOfficeTest
{
protected:
    void SetUp() override
    {
        FakeOfficeTest::SetUp();
        // QSignalSpy stores signal arguments as QVariants by their meta type. Registering both
        // types before any spy is made lets value<ConvertingInfo>() and value<Error>() read them
        // back.
        qRegisterMetaType<ConvertingInfo>();
        qRegisterMetaType<Error>();
    }

    // Builds a job whose folder is named after the presentation: first.odp goes to
    // first.odp.slides. Since mkpath also succeeds on an existing folder, the same name can be
    // used again within a test, as failing.odp is.
    ConvertingInfo job(QString const& name)
    {
        QString const slides = folder.filePath(name + ".slides");
        EXPECT_TRUE(QDir().mkpath(slides));
        return {presentation(name), slides, NoError};
    }
};

} // namespace

TEST_F(ConvertingQueueTest, RunsJobsOneAtATimeInTheOrderAdded)
{
    useConverter(convertsTo(1, "0.3"));
    ConvertingQueue queue;
    QSignalSpy finished(&queue, &ConvertingQueue::finished);
    ConvertingInfo const first = job(QStringLiteral("first.odp"));
    ConvertingInfo const second = job(QStringLiteral("second.odp"));
    queue.add(first);
    queue.add(second);
    ASSERT_TRUE(presentation_test::waitFor([&] { return finished.size() == 2; }));
    // The second start must come after the first end. Two jobs running at once would put both
    // start lines first and fail the comparison.
    EXPECT_EQ(runs(), QStringList({QStringLiteral("start first.odp"), QStringLiteral("end first.odp"),
                                   QStringLiteral("start second.odp"), QStringLiteral("end second.odp")}));
    auto const firstDone = finished.at(0).at(0).value<ConvertingInfo>();
    auto const secondDone = finished.at(1).at(0).value<ConvertingInfo>();
    EXPECT_EQ(firstDone.presentationPath, first.presentationPath);
    EXPECT_EQ(firstDone.destinationPath, first.destinationPath);
    EXPECT_EQ(firstDone.error, NoError);
    EXPECT_EQ(secondDone.presentationPath, second.presentationPath);
    EXPECT_EQ(secondDone.error, NoError);
    EXPECT_TRUE(QFileInfo::exists(QDir(second.destinationPath).filePath(QStringLiteral("slide.001.jpeg"))));
}

// Every way a conversion fails ends its job with its error, logged, and the next job still runs.
TEST_F(ConvertingQueueTest, EachFailureEndsItsJobWithItsErrorAndTheQueueGoesOn)
{
    struct Case
    {
        char const* what;
        QString body;
        Error error;
    };
    Case const cases[] = {
        {"the office cannot open it", QStringLiteral("echo 'Error: source file could not be loaded'; exit 1"),
         PresentationNotOpened},
        {"the office crashes", QStringLiteral("kill -SEGV $$"), UnknownError},
        {"no slide image comes of it", QStringLiteral("printf 'not a PDF' > \"$out/made.pdf\""), UnknownError},
        {"the office hangs", QStringLiteral("sleep 300"), UnknownError},
    };
    for (Case const& each : cases) {
        SCOPED_TRACE(each.what);
        useConverter(each.body);
        ConvertingQueue queue;
        // This limit is what ends the hanging case: its script sleeps for 300 seconds, far longer
        // than the one second allowed here.
        queue.setConversionTimeout(std::chrono::milliseconds(1000));
        QSignalSpy finished(&queue, &ConvertingQueue::finished);
        // The wait belongs inside the captured call, because the failure is logged only once the
        // conversion has ended, not when the job is added.
        std::string const logged = test_support::textLoggedBy([&] {
            queue.add(job(QStringLiteral("failing.odp")));
            ASSERT_TRUE(presentation_test::waitFor([&] { return finished.size() == 1; }));
        });
        EXPECT_EQ(finished.at(0).at(0).value<ConvertingInfo>().error, each.error);
        EXPECT_NE(logged.find("Presentation conversion failed "), std::string::npos) << logged;

        useConverter(convertsTo(1));
        // The short limit is lifted before the good job, so that a slow machine does not turn a
        // working conversion into a timeout.
        queue.setConversionTimeout(std::chrono::milliseconds(presentation_test::kWaitMs));
        queue.add(job(QStringLiteral("next.odp")));
        ASSERT_TRUE(presentation_test::waitFor([&] { return finished.size() == 2; }));
        EXPECT_EQ(finished.at(1).at(0).value<ConvertingInfo>().error, NoError);
    }

    // With a program path that does not exist nothing can be launched, which has to be told apart
    // from a program that ran and failed: ConverterNotStarted, not UnknownError.
    qputenv(platform::presentation::kConverterProgramVariable,
            QFile::encodeName(folder.filePath(QStringLiteral("no-such-office"))));
    ConvertingQueue queue;
    QSignalSpy finished(&queue, &ConvertingQueue::finished);
    queue.add(job(QStringLiteral("deck.odp")));
    ASSERT_TRUE(presentation_test::waitFor([&] { return finished.size() == 1; }));
    EXPECT_EQ(finished.at(0).at(0).value<ConvertingInfo>().error, ConverterNotStarted);
}

// A queue that goes stops its running conversion and drops the waiting jobs unreported.
TEST_F(ConvertingQueueTest, DestroyingTheQueueStopsTheRunningJobAndDropsTheRest)
{
    QString const pidFile = folder.filePath(QStringLiteral("pid"));
    // The shell writes its own process id and then exec replaces it with sleep under that same id,
    // so the id in the file is that of the process the queue has to stop. Without exec, sleep
    // would be a child with a different id.
    useConverter(QStringLiteral("echo $$ > '%1'\nexec sleep 300").arg(pidFile));
    auto queue = std::make_unique<ConvertingQueue>();
    QSignalSpy finished(queue.get(), &ConvertingQueue::finished);
    queue->add(job(QStringLiteral("a.odp")));
    queue->add(job(QStringLiteral("b.odp")));
    // The redirection creates the file before echo fills it, so the test waits for content, not
    // for existence. A new QFileInfo on each pass avoids reading a cached size.
    ASSERT_TRUE(presentation_test::waitFor([&] { return QFileInfo(pidFile).size() > 0; }));
    queue.reset();
    // Gives a report that was still queued the chance to arrive, so that the empty spy means
    // something.
    QCoreApplication::processEvents();
    EXPECT_TRUE(finished.isEmpty());
    QString stat;
    EXPECT_TRUE(test_support::processEnds(test_support::readTextFile(pidFile).trimmed(), 5000, &stat))
        << stat.toStdString();
}

// Each converter hears only of its own job and lists the slides of its own folder, which goes with it.
TEST_F(ConvertingQueueTest, ConverterReportsOnlyItsOwnJob)
{
    useConverter(convertsTo(2));
    ConvertingQueue queue;
    auto failing = std::make_unique<PresentationConverter>(&queue);
    auto converting = std::make_unique<PresentationConverter>(&queue);
    QSignalSpy failingErrors(failing.get(), &PresentationConverter::errorOccurred);
    QSignalSpy failingSlides(failing.get(), &PresentationConverter::conversionCompleted);
    QSignalSpy convertingErrors(converting.get(), &PresentationConverter::errorOccurred);
    QSignalSpy convertingSlides(converting.get(), &PresentationConverter::conversionCompleted);
    failing->uploadPresentation(presentation(QStringLiteral("bad.odp")));
    converting->uploadPresentation(presentation(QStringLiteral("good.odp")));
    // The good job was added second and jobs run in order, so once its slides are reported the bad
    // one has ended too and its error can be checked without another wait.
    ASSERT_TRUE(presentation_test::waitFor([&] { return !convertingSlides.isEmpty(); }));

    ASSERT_EQ(failingErrors.size(), 1);
    EXPECT_EQ(failingErrors.at(0).at(0).value<Error>(), PresentationNotOpened);
    EXPECT_TRUE(failingSlides.isEmpty());
    EXPECT_TRUE(convertingErrors.isEmpty());
    ASSERT_EQ(convertingSlides.size(), 1);
    // The path is kept in a variable because it is needed again after the converter is destroyed.
    QString const own = converting->destinationPath();
    EXPECT_EQ(convertingSlides.at(0).at(0).toStringList(),
              QStringList({own + QStringLiteral("/slide.001.jpeg"), own + QStringLiteral("/slide.002.jpeg")}));
    EXPECT_NE(own, failing->destinationPath());

    converting.reset();
    EXPECT_FALSE(QFileInfo::exists(own));
}

// Uploads asked for while the converter's job is in the queue make one more conversion after it, never two at once
// into its folder, and only that last one is reported, with its slides once.
TEST_F(ConvertingQueueTest, UploadsWhileConvertingConvertOnceMoreAndReportOnce)
{
    useConverter(convertsTo(2, "0.3"));
    ConvertingQueue queue;
    QSignalSpy finished(&queue, &ConvertingQueue::finished);
    PresentationConverter converter(&queue);
    QSignalSpy slides(&converter, &PresentationConverter::conversionCompleted);
    QSignalSpy errors(&converter, &PresentationConverter::errorOccurred);
    QString const deck = presentation(QStringLiteral("deck.odp"));
    converter.uploadPresentation(deck);
    converter.uploadPresentation(deck);
    converter.uploadPresentation(deck);
    ASSERT_TRUE(presentation_test::waitFor([&] { return !slides.isEmpty(); }));
    // Long enough for a third run to have begun, were there one.
    QTest::qWait(200);
    // Three uploads give two runs: the first starts a job, and the second and third are merged
    // into a single one that follows it.
    EXPECT_EQ(runs(), QStringList({QStringLiteral("start deck.odp"), QStringLiteral("end deck.odp"),
                                   QStringLiteral("start deck.odp"), QStringLiteral("end deck.odp")}));
    // The queue reports both jobs, but the converter passes on only the last, hence two finished
    // signals here and one set of slides below.
    EXPECT_EQ(finished.size(), 2);
    EXPECT_TRUE(errors.isEmpty());
    ASSERT_EQ(slides.size(), 1);
    QString const own = converter.destinationPath();
    EXPECT_EQ(slides.at(0).at(0).toStringList(),
              QStringList({own + QStringLiteral("/slide.001.jpeg"), own + QStringLiteral("/slide.002.jpeg")}));

    // Once the queue is idle, an upload converts again at once and is reported again.
    converter.uploadPresentation(deck);
    ASSERT_TRUE(presentation_test::waitFor([&] { return slides.size() == 2; }));
    // Two jobs from before and exactly one for this upload: nothing was left over from the merged
    // requests.
    EXPECT_EQ(finished.size(), 3);
}

// A converter that goes while its job still waits leaves nothing behind: its folder is not made again.
TEST_F(ConvertingQueueTest, JobOfAConverterThatWentLeavesNothingBehind)
{
    useConverter(convertsTo(1, "0.3"));
    ConvertingQueue queue;
    QSignalSpy finished(&queue, &ConvertingQueue::finished);
    PresentationConverter staying(&queue);
    auto going = std::make_unique<PresentationConverter>(&queue);
    // This job is added first to keep the queue busy, so that the other converter's job is still
    // waiting when that converter is destroyed.
    staying.uploadPresentation(presentation(QStringLiteral("staying.odp")));
    going->uploadPresentation(presentation(QStringLiteral("going.odp")));
    QString const gone = going->destinationPath();
    going.reset();
    ASSERT_FALSE(QFileInfo::exists(gone));
    ASSERT_TRUE(presentation_test::waitFor([&] { return finished.size() == 2; }));
    EXPECT_EQ(finished.at(0).at(0).value<ConvertingInfo>().error, NoError);
    // The orphaned job is not dropped: it takes its turn and is reported as failed, because its
    // destination folder no longer exists.
    EXPECT_EQ(finished.at(1).at(0).value<ConvertingInfo>().error, UnknownError);
    // Checked a second time because the job's turn came after the first check, and running it
    // could have created the folder anew.
    EXPECT_FALSE(QFileInfo::exists(gone));
}
