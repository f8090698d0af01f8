// Pictures of the open "Video Calls" sub-menu with two contacts to call, in both themes.

#include "core/core/core.h"
#include "tests/support/test_main.h"
#include "tests/ui/common/source_menu/pictures.h"
#include "tests/ui/common/source_menu/video_calls.h"

VZ_USE_TEST_MAIN(interface_application);

namespace source_menu_pictures {

class VideoCallsPictures : public SourceMenuPictures, protected source_menu_test::ContactsStandIns
{
};

TEST_P(VideoCallsPictures, TheSubMenuIsKept)
{
    test_support::useTheme(*application, GetParam());
    ASSERT_TRUE(signInRoot(*core()->engine()));
    layersOf(liveBox(), 2);
    keep(QStringLiteral("video_calls"), {QStringLiteral("Video Calls")}, QStringLiteral("100"));
}

INSTANTIATE_TEST_SUITE_P(BothThemes, VideoCallsPictures, test_support::bothThemes(), test_support::themeParameterName);

} // namespace source_menu_pictures
