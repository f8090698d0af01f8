// The program's painters drawn on a video thread of the test while the manager switches titles on this thread:
// their exits end on the video thread, and the next title comes on here.

#include "libcore/video/titles/activation_deactivation_manager.h"

#include "libcore/video/titles/painter_factory.h"
#include "tests/libcore/video/titles/activation/activation_fixtures.h"
#include "tests/support/test_main.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFontDatabase>
#include <QImage>

#include <atomic>
#include <mutex>
#include <thread>

// Switches four titles in turn, in real time, while another thread keeps drawing the painter on
// air. Both threads use that painter, so LockedTitleList guards it with a mutex. An exit ends
// inside a draw on the video thread, and its report reaches the manager only when this thread runs
// its event loop, so the test has to process events while it waits for the next title.
VZ_USE_TEST_MAIN(gui_application);

namespace activation_painted_threads_test {

using namespace activation_fixtures;

QByteArray solidSvg(QColor const& color)
{
    return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"400\" height=\"100\" "
                          "viewBox=\"0 0 400 100\"><rect width=\"400\" height=\"100\" fill=\"%1\"/></svg>")
        .arg(color.name())
        .toUtf8();
}

// The model's painter lock: the box draws under it on the video thread, the manager replaces the painter under it
// here. The painter replaced is released after the lock, as the model does.
class LockedTitleList : public TitleList
{
public:
    void setLowerThirdPainter(std::shared_ptr<IPainter> p) override
    {
        // Declared outside the locked block so that the old painter's release, which may run its
        // deleter, happens with the mutex free; drawing is not held up, and the deleter may call
        // back into this class.
        std::shared_ptr<IPainter> old;
        {
            std::lock_guard<std::mutex> lock(m_painterMutex);
            old = std::move(painter);
            painter = std::move(p);
        }
    }
    void playBackAnimationOfActivatedPainter() override
    {
        std::lock_guard<std::mutex> lock(m_painterMutex);
        if (painter)
            painter->playBackAnimation();
    }
    int getActivatedPainterLowerThirdId() const override
    {
        std::lock_guard<std::mutex> lock(m_painterMutex);
        return painter ? painter->getLowerThirdId() : -1;
    }
    void draw(QImage* image)
    {
        // The mutex is not recursive and is held while an exit ends in here, so a direct call from
        // the painter into setLowerThirdPainter() would lock it twice; the report has to be
        // queued.
        std::lock_guard<std::mutex> lock(m_painterMutex);
        if (painter)
            painter->drawLowerThird(image);
    }

private:
    mutable std::mutex m_painterMutex;
};

TEST(TitleActivationPaintedThreads, ExitsEndedOnTheVideoThreadHandTheBoxToTheNextTitle)
{
    QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/Roboto/Roboto-Regular.ttf"));
    auto titles = std::make_shared<LockedTitleList>();
    auto factory = std::make_shared<PainterFactory>();
    {
        // The inner block ends the manager before the deferred deletes are run at the bottom,
        // while the model and the factory outlive it.
        ActivationDeactivationManager manager(titles, factory, false);
        titles->manager = &manager;
        AnimationType const types[] = {AnimationType::FadeInLeft, AnimationType::Crossfade, AnimationType::None,
                                       AnimationType::BounceUp};
        for (int id = 0; id < 4; ++id) {
            titles->add(id, 0, types[id]);
            MetaInfo& info = titles->titles[id].metaInfo;
            info.generalSvgFile.name = QStringLiteral("general.svg");
            info.generalSvgFile.data = solidSvg(QColor::fromHsv(id * 80, 255, 255));
            info.title.text = QStringLiteral("T%1").arg(id);
            info.title.font = QFont(QStringLiteral("Roboto"));
            info.title.textColor = Qt::white;
            info.title.rectPosition = {0.6, 0.9, 0.35, 0.6};
        }
        titles->setLowerThirdPainter(factory->createNullPainter());

        std::atomic<bool> stop{false};
        std::thread video([&] {
            QImage image(320, 180, QImage::Format_ARGB32_Premultiplied);
            while (!stop) {
                image.fill(Qt::transparent);
                titles->draw(&image);
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });

        manager.activateLowerThird(0);
        // next runs 1, 2, 3, 0, 1, 2, so the titles leaving are 0, 1, 2, 3, 0, 1 and each of the
        // four types goes off at least once.
        for (int round = 1; round <= 6; ++round) {
            int const next = round % 4;
            SCOPED_TRACE(next);
            QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
            manager.deactivateLowerThird(manager.getLastActivatedLowerThirdId());
            manager.activateLowerThird(next);
            QElapsedTimer waited;
            waited.start();
            while (titles->onAir() != next && waited.elapsed() < 15000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            // A check that returned from the test here would destroy a thread not yet joined,
            // which ends the program, so a failure is only recorded.
            EXPECT_EQ(titles->onAir(), next) << "the exit before it never ended";
            EXPECT_TRUE(titles->visible(next));
        }
        manager.deactivateLowerThirdBeforeRemove(manager.getLastActivatedLowerThirdId());
        EXPECT_EQ(titles->onAir(), -1);
        stop = true;
        // The thread uses stop and titles by reference, so it has to end before stop goes out of
        // scope.
        video.join();
        titles->setLowerThirdPainter(nullptr);
        titles->manager = nullptr;
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace activation_painted_threads_test
