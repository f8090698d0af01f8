#include "tests/support/test_main.h"
#include "tests/ui/dialogs/video_overlay/strip_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace strip_test {

// A suite of its own: a suite belongs to one entry.
class StripPictures200 : public StripPictures
{
};

TEST_F(StripPictures200, Strip200)
{
    keepAll(QStringLiteral("200"));
}

} // namespace strip_test
