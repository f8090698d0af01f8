/*
 * Keeps pictures of both previews, empty and playing, in both themes, with 100 in their names.
 */
#include "tests/support/test_main.h"
#include "tests/ui/video/live/live_pictures.h"

VZ_USE_TEST_MAIN(live_preview_application);

namespace {

class LivePictures100 : public live_pictures::LivePictures
{
};

TEST_F(LivePictures100, BothPreviewsInBothThemes)
{
    keepAll(QStringLiteral("100"));
}

} // namespace
