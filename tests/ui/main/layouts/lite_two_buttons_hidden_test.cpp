/*
 * Expects the lite layout to keep its video panel while VZ_TEST_HIDDEN_FEATURES leaves one of
 * three buttons.
 */
#include "tests/support/test_main.h"
#include "tests/ui/main/layouts/lite_layout_fixture.h"

VZ_USE_TEST_MAIN(lite_hidden_buttons);

namespace {

class LiteTwoOutputButtonsHidden : public layouts_fixture::LiteLayout
{
};

TEST_F(LiteTwoOutputButtonsHidden, KeepsTheVideoPanel)
{
    layouts_fixture::expectVideoPanel(*content, true);
}

} // namespace
