/*
 * Runs the shared fixture's keepAll once, for "100", with no checks of its own.
 */
#include "tests/support/test_main.h"
#include "tests/ui/video/pdf/documents_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace {

// Left empty: it only gives TEST_F a suite name of its own.
class DocumentPictures100 : public documents_pictures::DocumentPictures
{
};

TEST_F(DocumentPictures100, KeepsTheControlsAndTheLabel)
{
    keepAll(QStringLiteral("100"));
}

} // namespace
