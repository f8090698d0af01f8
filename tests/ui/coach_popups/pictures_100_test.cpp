/*
 * Runs the fixture's shared keepAll pass with the argument "100", in its own test program.
 */
#include "tests/support/test_main.h"
#include "tests/ui/coach_popups/hint_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace {

class HintPictures100 : public hint_pictures::HintPictures
{
};

TEST_F(HintPictures100, KeepsTheHintBesideItsButton)
{
    keepAll(QStringLiteral("100"));
}

} // namespace
