#include "libcore/media/i_video_sample.h"
#include "libcore/video/pdf/client.h"
#include "libcore/video/pdf/factory.h"
#include "libcore/video/pdf/pdfium/document.h"

#include "tests/libcore/video/pdf/pdf_test_support.h"
#include "tests/support/test_main.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

VZ_USE_TEST_MAIN(gui_application);

using core::video::pdf::pdfium::Document;

namespace {

// The UI thread moves the view while the render thread renders and a reader, standing for the video thread, takes
// every frame; two documents of one factory share the lock; rendering stops and starts again under way, and a
// document goes while its thread renders.
TEST(PdfDocumentThreads, ViewChangesFrameReadsAndStopsRunTogether)
{
    pdf_test::Fixtures fixtures;
    pdf_test::PdfCore core;
    core::video::pdf::Factory factory(&core);
    QString const path = fixtures.pdf(
        "doc.pdf", {test_support::a4PortraitPoints, test_support::a4LandscapePoints, test_support::a4PortraitPoints});
    std::vector<std::shared_ptr<core::video::pdf::IDocument>> documents{factory.createDocument(path),
                                                                        factory.createDocument(path)};
    std::atomic<bool> done{false};
    std::atomic<int> frames{0};
    // The reader holds documents of its own, as the video thread holds a source.
    std::thread reader([&, read = documents] {
        while (!done) {
            for (auto const& document : read) {
                if (auto const sample = document->sample()) {
                    if (sample->size().width() > 0)
                        ++frames;
                }
            }
            std::this_thread::yield();
        }
    });
    for (auto const& document : documents)
        document->startRender();
    for (int i = 0; i < 60; ++i) {
        for (auto const& document : documents) {
            document->setScaleFactor(0.5 + (i % 5) * 0.25);
            document->setRotation(core::video::pdf::Rotation(i % 4));
            document->setViewRect(QRect(i % 7 * 10, i * 23, 320 + i % 3, 180 + i % 2));
        }
        if (i % 20 == 10) {
            documents[0]->stopRender();
            documents[0]->startRender();
        }
        QThread::msleep(1);
    }
    ASSERT_TRUE(pdf_test::waitFor([&] { return frames.load() > 0; }));
    documents[0]->stopRender();
    done = true;
    reader.join();
    EXPECT_TRUE(documents[0]->sample());

    // A third document on the same lock goes while its thread renders.
    auto third = factory.createDocument(path);
    third->startRender();
    for (int i = 0; i < 5; ++i)
        third->setViewRect(QRect(0, i * 50, 1280, 720));
    third.reset();
    documents[1]->stopRender();
}

// A client's page signal comes from the render thread and reaches the UI thread queued.
TEST(PdfDocumentThreads, PageChangesReachTheClientOnItsThread)
{
    pdf_test::Fixtures fixtures;
    pdf_test::PdfCore core;
    core::video::pdf::Factory factory(&core);
    auto const client = factory.createDocumentClient(fixtures.twoA4());
    std::atomic<bool> onOwnThread{true};
    int changes = 0;
    QObject::connect(client.get(), &core::video::pdf::Client::currentPageChanged, [&] {
        onOwnThread = onOwnThread && QThread::currentThread() == client->thread();
        ++changes;
    });
    client->startRender();
    client->moveToPage(1);
    ASSERT_TRUE(pdf_test::waitFor([&] { return changes >= 1; }));
    client->moveToPage(0);
    ASSERT_TRUE(pdf_test::waitFor([&] { return changes >= 2; }));
    EXPECT_TRUE(onOwnThread.load());
    client->stopRender();
}

} // namespace
