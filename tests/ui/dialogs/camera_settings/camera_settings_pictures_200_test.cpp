/*
 * Runs the shared camera settings pictures once, under the scale name "200".
 */
#include "tests/ui/dialogs/camera_settings/camera_settings_pictures.h"

namespace camera_settings_pictures {

class CameraSettingsPictures200 : public CameraSettingsPictures
{
};

TEST_F(CameraSettingsPictures200, At200Percent)
{
    drawAll("200");
}

} // namespace camera_settings_pictures
