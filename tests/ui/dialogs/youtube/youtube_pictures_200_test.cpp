#include "tests/support/test_main.h"
#include "tests/ui/dialogs/youtube/youtube_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace youtube_pictures {

// A suite name of its own: each suite belongs to one entry, and this one runs at 144 DPI.
using YoutubePicturesDouble = YoutubePictures;

TEST_F(YoutubePicturesDouble, At200Percent)
{
    drawAll("200");
}

} // namespace youtube_pictures
