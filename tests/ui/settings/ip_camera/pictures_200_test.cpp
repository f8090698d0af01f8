/*
 * Runs the shared picture pass once at density 200, which doubles the frame to 840 by 960.
 */
#include "tests/support/test_main.h"
#include "tests/ui/settings/ip_camera/pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace ip_camera_test {

class IpCameraPictures200 : public IpCameraPictures
{
};

TEST_F(IpCameraPictures200, KeepsTheTabTheEditorAndTheSearch)
{
    keepAll(QStringLiteral("200"));
}

} // namespace ip_camera_test
