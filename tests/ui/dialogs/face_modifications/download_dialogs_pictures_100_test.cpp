/*
 * Runs the shared drawAll() with the scale name "100"; the empty derived fixture only gives this
 * program its own test name.
 */
#include "tests/support/test_main.h"
#include "tests/ui/dialogs/face_modifications/download_dialogs_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace face_module_dialogs_test {

class FaceModulePictures100 : public FaceModulePictures
{
};

TEST_F(FaceModulePictures100, KeepsTheQuestionTheProgressAndTheEnds)
{
    drawAll("100");
}

} // namespace face_module_dialogs_test
