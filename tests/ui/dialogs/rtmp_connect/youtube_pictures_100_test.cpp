#include "tests/support/test_main.h"
#include "tests/ui/dialogs/rtmp_connect/youtube_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace youtube_editor_test {

// A suite name of its own: each suite belongs to one entry, with its DPI.
using YoutubePictures100 = YoutubePictures;

TEST_F(YoutubePictures100, At100Percent)
{
    drawAll("100");
}

} // namespace youtube_editor_test
