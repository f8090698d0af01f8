/*
 * Runs the inherited picture routine in a single test, handing it the label "100".
 */
#include "tests/support/test_main.h"
#include "tests/ui/video/strip/strip_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace {

class StripPictures100 : public strip_pictures::StripPictures
{
};

TEST_F(StripPictures100, KeepsTheStripThePanelAndTheMenus)
{
    keepAll(QStringLiteral("100"));
}

} // namespace
