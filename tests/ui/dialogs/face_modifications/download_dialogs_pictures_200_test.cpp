/*
 * Runs the shared drawAll() with the scale name "200"; the empty derived fixture only gives this
 * program its own test name.
 */
#include "tests/support/test_main.h"
#include "tests/ui/dialogs/face_modifications/download_dialogs_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace face_module_dialogs_test {

class FaceModulePictures200 : public FaceModulePictures
{
};

TEST_F(FaceModulePictures200, KeepsTheQuestionTheProgressAndTheEnds)
{
    drawAll("200");
}

} // namespace face_module_dialogs_test
