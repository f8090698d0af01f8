#include "tests/support/test_main.h"
#include "tests/ui/dialogs/rtmp_connect/youtube_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace youtube_editor_test {

// A suite name of its own: each suite belongs to one entry, with its DPI.
using YoutubePictures200 = YoutubePictures;

TEST_F(YoutubePictures200, At200Percent)
{
    drawAll("200");
}

} // namespace youtube_editor_test
