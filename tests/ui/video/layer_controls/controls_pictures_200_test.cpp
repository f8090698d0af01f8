/*
 * Runs the shared picture set once, with 200 as the label that ends each picture's name.
 */
#include "tests/support/test_main.h"
#include "tests/ui/video/layer_controls/controls_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace {

class LayerControlsPictures200 : public controls_pictures::ControlsPictures
{
};

TEST_F(LayerControlsPictures200, KeepsTheMoviePanelsTheLockAndTheStreamButton)
{
    keepAll(QStringLiteral("200"));
}

} // namespace
