/*
 * Runs the fixture's shared keepAll pass with the argument "200", in its own test program.
 */
#include "tests/support/test_main.h"
#include "tests/ui/coach_popups/hint_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace {

class HintPictures200 : public hint_pictures::HintPictures
{
};

TEST_F(HintPictures200, KeepsTheHintBesideItsButton)
{
    keepAll(QStringLiteral("200"));
}

} // namespace
