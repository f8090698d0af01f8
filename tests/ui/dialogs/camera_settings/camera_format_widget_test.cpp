// The camera format section over real synthetic cameras: its buttons and rows from the camera's list, a custom
// format chosen by clicks stored in the camera's four keys and the camera reopened in it, Auto stored and the
// camera reopened, a stored format the camera does not offer shown with disabled choices, clicks on the selected
// button that store nothing, and the cameras and stored values that must not break it.

#include "tests/ui/dialogs/camera_settings/camera_settings_fixture.h"
#include "ui/dialogs/camera_format_widget.h"
#include "ui/dialogs/camera_settings_widget.h"

#include <QSignalSpy>

#include <cmath>
#include <limits>

namespace camera_settings_test {

using ui::dialogs::CameraFormatWidget;

QString const kMjpeg = core::media::formatToString(PixelFormat::MJPG);
QString const kYuyv = core::media::formatToString(PixelFormat::YUY2);

// Rows come by area, largest first, each size once per pixel format; the pixel formats are the camera's own.
TEST_F(CameraSettingsTest, ButtonsAndRowsComeFromTheCamerasList)
{
    QString const name = QStringLiteral("Rows Camera");
    addCamera(name, {format(V4L2_PIX_FMT_MJPEG, 640, 480, {{1, 30}}), format(V4L2_PIX_FMT_MJPEG, 1920, 1080, {{1, 30}}),
                     format(V4L2_PIX_FMT_MJPEG, 1280, 720, {{1, 30}}), format(V4L2_PIX_FMT_MJPEG, 1280, 720, {{1, 15}}),
                     format(V4L2_PIX_FMT_YUYV, 1280, 720, {{1, 30}})});
    ASSERT_TRUE(openCamera(name));
    CameraFormat wanted;
    wanted.resolution = QSize(1280, 720);
    wanted.fps = 30;
    wanted.pixelFormat = PixelFormat::MJPG;
    ASSERT_TRUE(cameras().storeFormat(name, wanted));

    CameraFormatWidget section(&cameras(), name);
    EXPECT_FALSE(section.isEmpty());
    QList<int> const pixelButtons = pixelFormats(section)->elements();
    EXPECT_EQ(pixelButtons.size(), 2);
    EXPECT_TRUE(pixelButtons.contains(int(PixelFormat::MJPG)) && pixelButtons.contains(int(PixelFormat::YUY2)));
    EXPECT_EQ(pixelFormats(section)->selectedElement(), int(PixelFormat::MJPG));
    EXPECT_EQ(rows(section), (QStringList{"1920x1080", "1280x720", "640x480"}));
    EXPECT_EQ(resolutions(section)->currentText(), QStringLiteral("1280x720"));
    EXPECT_EQ(frameRates(section)->selectedElement(), 30);
    EXPECT_TRUE(part<ui::controls::RadioButton>(section, "customFormat")->checked());

    // Another pixel format keeps the nearest resolution: YUYV has only 1280 x 720.
    click(pixelFormats(section)->buttonOf(int(PixelFormat::YUY2)));
    EXPECT_EQ(rows(section), QStringList{"1280x720"});
    EXPECT_EQ(storedKeys(name), (QStringList{kYuyv, "1280x720", "30", "true"}));
}

// Custom, then motion JPEG 1280 x 720 at 15 by clicks: stored in the four keys, and the camera runs in it.
TEST_F(CameraSettingsTest, ACustomFormatIsStoredAndTheCameraReopensInIt)
{
    QString const name = QStringLiteral("Custom Camera");
    addCamera(name, {format(V4L2_PIX_FMT_YUYV, 640, 480, {{1, 30}}),
                     format(V4L2_PIX_FMT_MJPEG, 1280, 720, {{30, 30}, {15, 15}}),
                     format(V4L2_PIX_FMT_MJPEG, 640, 480, {{1, 30}})});
    ASSERT_TRUE(openCamera(name));
    CameraFormatWidget section(&cameras(), name);
    section.show();
    auto* const autoButton = part<ui::controls::RadioButton>(section, "autoFormat");
    auto* const customButton = part<ui::controls::RadioButton>(section, "customFormat");
    ASSERT_TRUE(autoButton->checked()) << "nothing stored: the automatic format";
    EXPECT_FALSE(pixelFormats(section)->isEnabled());
    EXPECT_FALSE(resolutions(section)->isEnabled());

    choose(customButton);
    EXPECT_TRUE(pixelFormats(section)->isEnabled());
    EXPECT_TRUE(cameras().storedFormat(name).isValid()) << "the running format, stored as it is";

    click(pixelFormats(section)->buttonOf(int(PixelFormat::MJPG)));
    int const row = resolutions(section)->findText(QStringLiteral("1280x720"));
    ASSERT_GE(row, 0);
    emit resolutions(section)->activated(row, resolutions(section)->currentIndex());
    settle();
    click(frameRates(section)->buttonOf(15));
    EXPECT_EQ(storedKeys(name), (QStringList{kMjpeg, "1280x720", "15", "true"}));
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] {
        CameraFormat const actual = cameras().actualFormat(name);
        return actual.pixelFormat == PixelFormat::MJPG && actual.resolution == QSize(1280, 720) &&
               std::lround(actual.fps) == 15;
    }));
    EXPECT_EQ(frameRates(section)->selectedElement(), 15);

    // Auto: the automatic format stored, the camera reopened in a format of its own choice.
    choose(autoButton);
    EXPECT_FALSE(cameras().storedFormat(name).isValid());
    EXPECT_EQ(storedKeys(name).at(2), QStringLiteral("-1"));
    EXPECT_FALSE(pixelFormats(section)->isEnabled());
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return cameras().actualFormat(name).fps > 15.5; }));
}

// A stored 1280 x 720 at 25 on a camera that offers it at 30 only: 25 shown disabled and selected, 30 enabled.
TEST_F(CameraSettingsTest, AStoredRateTheCameraLacksIsShownDisabledAndSelected)
{
    QString const name = QStringLiteral("Thirty Camera");
    addCamera(name, {format(V4L2_PIX_FMT_MJPEG, 1280, 720, {{30, 30}})});
    storeBeforeOpening(name, kMjpeg, QSize(1280, 720), 25.0);
    ASSERT_TRUE(openCamera(name));
    CameraFormatWidget section(&cameras(), name);
    ui::dialogs6::ItemSelectorButtonBar* const rates = frameRates(section);
    EXPECT_EQ(rates->elements(), (QList<int>{25, 30}));
    EXPECT_EQ(rates->selectedElement(), 25);
    EXPECT_FALSE(rates->buttonOf(25)->isEnabled());
    EXPECT_TRUE(rates->buttonOf(30)->isEnabled());
    EXPECT_TRUE(part<ui::controls::RadioButton>(section, "customFormat")->checked());

    // Choosing the offered rate stores it.
    click(rates->buttonOf(30));
    EXPECT_EQ(storedKeys(name), (QStringList{kMjpeg, "1280x720", "30", "true"}));
}

// A stored size the camera lacks for its pixel format is the last, disabled row; a stored pixel format it lacks
// is a disabled button.
TEST_F(CameraSettingsTest, AStoredSizeOrPixelFormatTheCameraLacksIsADisabledChoice)
{
    QString const name = QStringLiteral("Small Camera");
    addCamera(name,
              {format(V4L2_PIX_FMT_MJPEG, 640, 480, {{1, 30}}), format(V4L2_PIX_FMT_MJPEG, 1280, 720, {{1, 30}})});
    storeBeforeOpening(name, kYuyv, QSize(1920, 1080), 30.0);
    ASSERT_TRUE(openCamera(name));
    {
        CameraFormatWidget section(&cameras(), name);
        EXPECT_EQ(pixelFormats(section)->elements().size(), 2);
        EXPECT_FALSE(pixelFormats(section)->buttonOf(int(PixelFormat::YUY2))->isEnabled());
        EXPECT_TRUE(pixelFormats(section)->buttonOf(int(PixelFormat::MJPG))->isEnabled());
    }
    users.clear();
    ASSERT_TRUE(test_support::eventuallyRunningEvents(
        [&] { return core::media::camera::Explorer::instance()->hub(name) == nullptr; }));
    storeBeforeOpening(name, kMjpeg, QSize(1920, 1080), 30.0);
    ASSERT_TRUE(openCamera(name));
    CameraFormatWidget section(&cameras(), name);
    // Nothing of the camera's list matches: no button, no row, only the stored rate, disabled and selected.
    EXPECT_EQ(pixelFormats(section)->selectedElement(), -1);
    EXPECT_TRUE(rows(section).isEmpty());
    EXPECT_EQ(frameRates(section)->elements(), QList<int>{30});
    EXPECT_EQ(frameRates(section)->selectedElement(), 30);
    EXPECT_FALSE(frameRates(section)->buttonOf(30)->isEnabled());

    // The camera, reopened, runs in a format of its own choice: stored and shown, with the stored size as the
    // last, disabled row of its pixel format.
    cameras().reopen(name);
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return pixelFormats(section)->selectedElement() != -1; }));
    CameraFormat const actual = cameras().actualFormat(name);
    EXPECT_EQ(cameras().storedFormat(name), actual);
    EXPECT_EQ(pixelFormats(section)->selectedElement(), int(PixelFormat::MJPG));
    EXPECT_EQ(rows(section), (QStringList{"1280x720", "640x480", "1920x1080"}));
    EXPECT_EQ(resolutions(section)->currentText(),
              QStringLiteral("%1x%2").arg(actual.resolution.width()).arg(actual.resolution.height()));
}

// A click on the selected button of a bar emits nothing; a click on another emits its element once.
TEST_F(CameraSettingsTest, TheSelectedButtonOfABarEmitsNothing)
{
    ui::dialogs6::ItemSelectorButtonBar bar([](int element) { return QString::number(element); });
    QSignalSpy activated(&bar, &ui::dialogs6::ItemSelectorButtonBar::elementActivated);
    bar.setElements({30, 15, 60});
    EXPECT_EQ(bar.elements(), (QList<int>{15, 30, 60}));
    EXPECT_EQ(bar.selectedElement(), -1);
    bar.selectElement(30);
    click(bar.buttonOf(30));
    EXPECT_EQ(activated.count(), 0);
    click(bar.buttonOf(60));
    ASSERT_EQ(activated.count(), 1);
    EXPECT_EQ(activated.at(0).at(0).toInt(), 60);
    EXPECT_EQ(bar.selectedElement(), 60);
    click(bar.buttonOf(60));
    EXPECT_EQ(activated.count(), 1);

    // Elements that stay keep their state; a missing one deselects all; -1 disables nothing.
    bar.disableElement(15);
    bar.setElements({15, 60, 90});
    EXPECT_EQ(bar.elements(), (QList<int>{15, 60, 90}));
    EXPECT_FALSE(bar.buttonOf(15)->isEnabled());
    EXPECT_EQ(bar.selectedElement(), 60);
    EXPECT_EQ(bar.buttonOf(30), nullptr);
    bar.selectElement(45);
    EXPECT_EQ(bar.selectedElement(), -1);
    bar.disableElement(-1);
    EXPECT_TRUE(bar.buttonOf(90)->isEnabled());
}

// The button corners: one button curved all round; in a row, curved at the two ends only.
TEST_F(CameraSettingsTest, OnlyTheEndsOfARowAreCurved)
{
    ui::dialogs6::ItemSelectorButtonBar bar([](int element) { return QString::number(element); });
    auto rounding = [&](int element) {
        return static_cast<ui::controls::FlatButton*>(bar.buttonOf(element))->roundingType();
    };
    bar.setElements({7});
    EXPECT_EQ(rounding(7), ui::controls::FlatButton::All);
    bar.setElements({7, 8});
    EXPECT_EQ(rounding(7), ui::controls::FlatButton::Left);
    EXPECT_EQ(rounding(8), ui::controls::FlatButton::Right);
    bar.setElements({6, 7, 8});
    EXPECT_EQ(rounding(6), ui::controls::FlatButton::Left);
    EXPECT_NE(rounding(7), ui::controls::FlatButton::Left);
    EXPECT_NE(rounding(7), ui::controls::FlatButton::Right);
    EXPECT_NE(rounding(7), ui::controls::FlatButton::All);
    EXPECT_EQ(rounding(8), ui::controls::FlatButton::Right);
}

// Cameras whose lists are odd: no formats, a thousand, rates of 0 and 10,000, odd sizes. None breaks the section.
TEST_F(CameraSettingsTest, OddCameraListsGiveAWorkingSection)
{
    std::vector<platform::capture::DeviceFormat> thousand;
    for (int i = 0; i < 1000; ++i)
        thousand.push_back(
            format(i % 2 ? V4L2_PIX_FMT_MJPEG : V4L2_PIX_FMT_YUYV, 16 + 2 * (i / 2), 9 + i / 2, {{1, 30}}));
    struct Case
    {
        char const* name;
        std::vector<platform::capture::DeviceFormat> formats;
        bool empty;
        int rows;
    };
    std::vector<Case> const cases = {
        {"No Formats Camera", {}, true, 0},
        {"Thousand Camera", thousand, false, 500},
        {"Odd Rates Camera",
         {format(V4L2_PIX_FMT_YUYV, 640, 480, {{0, 0}}), format(V4L2_PIX_FMT_YUYV, 320, 240, {{1, 10000}})},
         false,
         2},
        {"Odd Sizes Camera",
         {format(V4L2_PIX_FMT_YUYV, 1, 1, {{1, 30}}), format(V4L2_PIX_FMT_YUYV, 4097, 3, {{1, 30}})},
         false,
         2},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        QString const name = QString::fromLatin1(c.name);
        addCamera(name, c.formats);
        // A camera offering rate 0 runs at 0 frames a second, which is no valid format: only its list is waited for.
        ASSERT_TRUE(c.empty ? openCamera(name, false) : test_support::eventuallyRunningEvents([&] {
            users[name] = users[name] ? std::move(users[name]) : std::make_unique<core::media::camera::Camera>(name);
            return !cameras().offers(name).empty();
        }));
        CameraFormatWidget section(&cameras(), name);
        EXPECT_EQ(section.isEmpty(), c.empty);
        choose(part<ui::controls::RadioButton>(section, "customFormat"));
        EXPECT_EQ(rows(section).size(), c.rows);
        for (int const element : pixelFormats(section)->elements())
            click(pixelFormats(section)->buttonOf(element));
        for (int const rate : frameRates(section)->elements())
            click(frameRates(section)->buttonOf(rate));
        click(part<ui::controls::CheckBox>(section, "forceFormat"));
        choose(part<ui::controls::RadioButton>(section, "autoFormat"));
        users.clear();
        settle();
    }
}

// A stored value no camera can run in shows Auto.
TEST_F(CameraSettingsTest, ADamagedStoredFormatShowsAuto)
{
    QString const name = QStringLiteral("Damaged Camera");
    addCamera(name, {format(V4L2_PIX_FMT_MJPEG, 1280, 720, {{1, 30}})});
    storeBeforeOpening(name, kMjpeg, QSize(1280, 720), std::numeric_limits<double>::quiet_NaN());
    ASSERT_TRUE(openCamera(name));
    CameraFormatWidget section(&cameras(), name);
    EXPECT_TRUE(part<ui::controls::RadioButton>(section, "autoFormat")->checked());
    EXPECT_FALSE(pixelFormats(section)->isEnabled());
}

// Stalled, then unplugged while shown: nothing breaks, clicks do nothing harmful; a section made afterwards is empty, and so is
// one made without the facade.
TEST_F(CameraSettingsTest, AnUnpluggedCameraGivesAnEmptySection)
{
    QString const name = QStringLiteral("Unplugged Camera");
    addCamera(name, {format(V4L2_PIX_FMT_MJPEG, 1280, 720, {{1, 30}}), format(V4L2_PIX_FMT_YUYV, 640, 480, {{1, 30}})});
    ASSERT_TRUE(openCamera(name));
    ui::dialogs::CameraSettingsWidget shown(&cameras(), name);
    shown.show();
    EXPECT_FALSE(shown.isEmpty());
    // A stall first: the frames stop, the section stays as it is.
    ASSERT_TRUE(synthetic::stall(name.toStdString()));
    click(pixelFormats(shown)->buttonOf(int(PixelFormat::YUY2)));
    EXPECT_FALSE(shown.isEmpty());
    ASSERT_TRUE(synthetic::resume(name.toStdString()));
    ASSERT_TRUE(synthetic::unplug(name.toStdString()));
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] {
        return core::media::camera::Explorer::instance()->hub(name)->state() == core::media::camera::Hub::Failed;
    }));
    choose(part<ui::controls::RadioButton>(shown, "customFormat"));
    for (int const element : pixelFormats(shown)->elements())
        click(pixelFormats(shown)->buttonOf(element));
    choose(part<ui::controls::RadioButton>(shown, "autoFormat"));
    settle(50);

    users.clear();
    settle();
    ASSERT_TRUE(openCamera(name, false));
    EXPECT_TRUE(cameras().offers(name).empty());
    ui::dialogs::CameraSettingsWidget after(&cameras(), name);
    EXPECT_TRUE(after.isEmpty());
    EXPECT_TRUE(pixelFormats(after)->elements().isEmpty());
    ui::dialogs::CameraSettingsWidget alone(nullptr, name);
    EXPECT_TRUE(alone.isEmpty());
}

} // namespace camera_settings_test
