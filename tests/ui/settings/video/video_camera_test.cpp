// The size and rate chosen on the Video view reach a program reading the virtual camera: the engine root's own
// virtual device activates the camera-extension program on a PipeWire session of the test's own, and gst-launch-1.0
// reads the camera's node through pipewiresrc without asking for any size, while the driver's output size is
// forced to the engine's.

#include "core/facade/settings.h"
#include "tests/support/background_process.h"
#include "tests/support/eventually.h"
#include "tests/support/test_main.h"
#include "tests/ui/video/panel/camera_session.h"
#include "ui/controls/check_box.h"
#include "ui/controls/combo_box/combo_box.h"
#include "ui/settings/tab_bar/tab_bar_header.h"
#include "ui/settings/tab_bar/tab_bar_view.h"
#include "ui/settings/view/video_view.h"

#include <QCursor>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QListView>
#include <QRegularExpression>
#include <QTest>

#include <memory>

VZ_USE_TEST_MAIN(interface_application);

namespace video_camera_test {

using core::video::resolution::Type;

class VideoCamera : public camera_session::CameraSession
{
protected:
    VideoCamera() : CameraSession("video-page") {}

    void TearDown() override
    {
        reader.reset();
        frame.reset();
        CameraSession::TearDown();
    }

    // The reader's chain lines: one a picture.
    int picturesRead() const
    {
        QFile log(logPath);
        if (!log.open(QIODevice::ReadOnly))
            return 0;
        return log.readAll().count("chain ");
    }

    QString logPath;
    std::unique_ptr<ui::settings::tab_bar::View> frame;
    std::unique_ptr<test_support::BackgroundProcess> reader;
};

TEST_F(VideoCamera, TheReaderGetsTheSizeAndRateChosenOnThePage)
{
    core::facade::Settings& settings = facades->settings();
    settings.setForceDriverOutputResolution(true);
    frame = std::make_unique<ui::settings::tab_bar::View>(false);
    auto* const page = new ui::settings::view::Video(frame->header(), &settings);
    frame->setWidget(page);
    frame->resize(420, 1500);
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));

    // 1600x1200 ticked, then chosen as the quality menu chooses a ticked size; 15 from the rate list.
    auto* const size = page->findChild<ui::controls::CheckBox*>(QStringLiteral("resolution_13"));
    ASSERT_NE(size, nullptr);
    QCursor::setPos(size->mapToGlobal(size->rect().center()));
    QTest::mouseClick(size, Qt::LeftButton, Qt::NoModifier, size->rect().center());
    ASSERT_TRUE(settings.isResolutionEnabled(Type::P1200));
    ASSERT_TRUE(settings.setResolution(Type::P1200));
    auto* const rates = page->findChild<ui::controls::ComboBox*>(QStringLiteral("fps"));
    ASSERT_NE(rates, nullptr);
    rates->setFocus(Qt::TabFocusReason);
    QTest::keyClick(rates, Qt::Key_Space);
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return rates->isPopupVisible(); }, 5000));
    QTest::qWait(400);
    QListView* rows = nullptr;
    for (QWidget* const window : QApplication::topLevelWidgets())
        if (window->isVisible())
            for (QListView* const found : window->findChildren<QListView*>())
                if (found->isVisible() && found->model() && found->model()->rowCount() == rates->count())
                    rows = found;
    ASSERT_NE(rows, nullptr);
    QRect const row = rows->visualRect(rows->model()->index(rates->findData(15), 0));
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return settings.frameRate() == 15; }, 5000));
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return settings.outputFrameRate() == 15; }, 5000));

    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return nodePublished(); }, 30000))
        << "the camera's node never appeared";
    logPath = QDir::homePath() + QStringLiteral("/reader.log");
    reader = std::make_unique<test_support::BackgroundProcess>();
    reader->start({"gst-launch-1.0", "-v", "pipewiresrc", "target-object=" + nodeName, "!", "video/x-raw", "!",
                   "identity", "name=counter", "silent=false", "!", "fakesink", "sync=false"},
                  logPath.toStdString());
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return picturesRead() > 10; }, 30000)) << reader->log();

    QFile log(logPath);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    QString const text = QString::fromUtf8(log.readAll());
    QRegularExpressionMatch const caps =
        QRegularExpression(QStringLiteral("video/x-raw[^\\n]*width=\\(int\\)(\\d+)[^\\n]*height=\\(int\\)(\\d+)"))
            .match(text);
    ASSERT_TRUE(caps.hasMatch()) << text.left(2000).toStdString();
    EXPECT_EQ(caps.captured(1).toInt(), 1600);
    EXPECT_EQ(caps.captured(2).toInt(), 1200);

    // Pictures a second over three seconds once the stream runs.
    int const before = picturesRead();
    QElapsedTimer clock;
    clock.start();
    test_support::eventuallyRunningEvents([] { return false; }, 3000);
    double const perSecond = (picturesRead() - before) * 1000.0 / double(clock.elapsed());
    EXPECT_NEAR(perSecond, 15.0, 1.0);
}

} // namespace video_camera_test
