/*
 * Keeps a picture of each of the four dialog states in both built-in themes, with names ending in
 * _200.
 */
#include "tests/support/test_main.h"
#include "tests/ui/dialogs/source_properties/source_properties_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace source_properties_test {

class SourcePropertiesPictures200 : public SourcePropertiesPictures
{
};

TEST_F(SourcePropertiesPictures200, EveryStateInBothThemes)
{
    drawAll(QStringLiteral("200"));
}

} // namespace source_properties_test
