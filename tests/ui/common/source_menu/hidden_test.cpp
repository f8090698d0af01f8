// A build that hides the IP camera settings and the video playlist and switches instant messaging off: the menu
// offers nothing of what it cannot reach.

#include "tests/support/test_main.h"
#include "tests/ui/common/source_menu/source_menu_fixture.h"

#include "libcore/settings/ip_camera_descriptor.h"
#include "tests/support/ui_services.h"

VZ_USE_TEST_MAIN(lite_hidden_buttons);

namespace source_menu_test {

class HiddenFeatures : public SourceMenuTest
{
};

TEST_F(HiddenFeatures, NoIpCameraSettingsMeansNoAddEntryAndNoEmptySubMenuAndNoPlaylist)
{
    auto* const box = liveBox();
    QList<LayerPtr> const layers = layersOf(box, 2);
    {
        SourceMenu menu(core(), true, false, false, ids(box, layers.last()), QVariant(), services(), nullptr);
        QStringList const all = rows(menu);
        EXPECT_FALSE(all.contains(QStringLiteral("IP Cameras >"))) << text(all);
        EXPECT_FALSE(all.contains(QStringLiteral("Playlist >"))) << text(all);
        EXPECT_FALSE(all.contains(QStringLiteral("Video Calls >"))) << text(all);
        // The neighbours close up: no separator is left doubled where the entries would be.
        EXPECT_EQ(all.indexOf(QStringLiteral("Desktop >")),
                  all.indexOf(QStringLiteral("Mobile Device")) + 1);
    }
    core::settings::IPCameraDescriptor camera;
    camera.name = QStringLiteral("Porch");
    camera.url = QStringLiteral("rtsp://127.0.0.1:8554/porch");
    ASSERT_TRUE(core::settings::globalSettings()->ipcamera()->addCamera(camera));
    SourceMenu menu(core(), false, false, false, ids(box, layers.last()), QVariant(), services(), nullptr);
    EXPECT_EQ(text(rowsOf(menu, {"IP Cameras"})), text({"Porch"}));
    Heard heard(menu);
    choose(menu, {"IP Cameras", "Porch"});
    ASSERT_EQ(heard.sources.size(), 1u);
    ASSERT_EQ(heard.sources.front().size(), 1u);
    EXPECT_EQ(heard.sources.front().front().kind, core::video::source::info::Type::IpCamera);
    EXPECT_EQ(heard.sources.front().front().id, QStringLiteral("Porch"));
}

} // namespace source_menu_test
