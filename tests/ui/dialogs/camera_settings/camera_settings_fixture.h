#pragma once

// The camera section over a real engine root and the capture layer's synthetic cameras: each test adds the cameras
// it needs (their formats are what the section offers), opens them as a layer showing them would, and builds the
// section through the cameras' facade. The section's parts are found by their object names.

#include "core/facade/cameras.h"
#include "libcore/media/camera/camera.h"
#include "libcore/media/camera/explorer.h"
#include "libcore/media/camera/hub.h"
#include "platform/capture/synthetic_camera.h"
#include "tests/support/eventually.h"
#include "tests/ui/interface_engine.h"
#include "ui/controls/check_box.h"
#include "ui/controls/combo_box/combo_box.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/radio_button.h"
#include "ui/dialogs/item_selector_button_bar.h"

#include <QSettings>
#include <QWidget>

#include <gtest/gtest.h>

#include <linux/videodev2.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace camera_settings_test {

namespace synthetic = platform::capture::synthetic;
using core::facade::CameraFormat;
using core::media::PixelFormat;
using Ranges = std::vector<std::pair<double, double>>;

class CameraSettingsTest : public ::testing::Test, public test_support::InterfaceEngine
{
protected:
    void SetUp() override
    {
        synthetic::reset();
        synthetic::setEnabled(true);
        startInterface(Rendering::AsWhileShown);
    }

    void TearDown() override
    {
        users.clear();
        settle();
        stopInterface();
        synthetic::setEnabled(false);
    }

    core::facade::Cameras& cameras() const { return root->facades.cameras(); }

    // Adds a synthetic camera of those formats; its ID is its name.
    static void addCamera(QString const& name, std::vector<platform::capture::DeviceFormat> const& formats)
    {
        ASSERT_TRUE(synthetic::addDevice(name.toStdString(), name.toStdString(), formats));
    }

    // Opens the camera and waits until it runs (or, for a camera without formats, has given up).
    bool openCamera(QString const& name, bool expectRunning = true)
    {
        users[name] = std::make_unique<core::media::camera::Camera>(name);
        if (!expectRunning)
            return test_support::eventuallyRunningEvents([&] {
                auto* const hub = core::media::camera::Explorer::instance()->hub(name);
                return hub && hub->state() != core::media::camera::Hub::Connecting;
            });
        return test_support::eventuallyRunningEvents(
            [&] { return !cameras().offers(name).empty() && cameras().actualFormat(name).isValid(); });
    }

    // Stores a format for the camera before it is opened, as an earlier run would have left it.
    static void storeBeforeOpening(QString const& name, QString const& pixelFormat, QSize const& size, QVariant fps)
    {
        QString const prefix = core::media::camera::Explorer::instance()->settingsPrefix(name);
        QSettings settings;
        settings.setValue(prefix + QStringLiteral("video_color_space"), pixelFormat);
        settings.setValue(prefix + QStringLiteral("video_resolution_size"), size);
        settings.setValue(prefix + QStringLiteral("video_fps"), fps);
        settings.setValue(prefix + QStringLiteral("force_format_lock"), true);
    }

    // The four keys of the camera's stored format, as the settings file holds them.
    static QStringList storedKeys(QString const& name)
    {
        QString const prefix = core::media::camera::Explorer::instance()->settingsPrefix(name);
        QSettings settings;
        return {settings.value(prefix + QStringLiteral("video_color_space")).toString(),
                QStringLiteral("%1x%2")
                    .arg(settings.value(prefix + QStringLiteral("video_resolution_size")).toSize().width())
                    .arg(settings.value(prefix + QStringLiteral("video_resolution_size")).toSize().height()),
                QString::number(settings.value(prefix + QStringLiteral("video_fps")).toDouble()),
                settings.value(prefix + QStringLiteral("force_format_lock")).toString()};
    }

    template <typename Part> static Part* part(QWidget& section, char const* name)
    {
        Part* const found = section.findChild<Part*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    static ui::dialogs6::ItemSelectorButtonBar* pixelFormats(QWidget& section)
    {
        return part<ui::dialogs6::ItemSelectorButtonBar>(section, "pixelFormats");
    }
    static ui::dialogs6::ItemSelectorButtonBar* frameRates(QWidget& section)
    {
        return part<ui::dialogs6::ItemSelectorButtonBar>(section, "frameRates");
    }
    static ui::controls::ComboBox* resolutions(QWidget& section)
    {
        return part<ui::controls::ComboBox>(section, "resolutions");
    }
    static QStringList rows(QWidget& section)
    {
        QStringList texts;
        ui::controls::ComboBox* const box = resolutions(section);
        for (int i = 0; box && i < box->count(); ++i)
            texts << box->itemText(i);
        return texts;
    }
    // A click as the user makes one: the button's own signal.
    static void click(QWidget* button)
    {
        ASSERT_NE(button, nullptr);
        emit static_cast<ui::controls::BaseButton*>(button)->clicked(Qt::NoModifier);
        settle();
    }

    // A radio button clicked: it checks itself, then reports the click.
    static void choose(ui::controls::RadioButton* button)
    {
        ASSERT_NE(button, nullptr);
        button->setChecked(true);
        click(button);
    }

    std::map<QString, std::unique_ptr<core::media::camera::Camera>> users;
};

inline platform::capture::DeviceFormat format(std::uint32_t v4l2, int width, int height, Ranges const& rates)
{
    return synthetic::makeFormat(v4l2, width, height, rates);
}

} // namespace camera_settings_test
