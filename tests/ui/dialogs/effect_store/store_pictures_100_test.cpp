/*
 * Grabs the store's failure and web pages in each standard theme, naming the pictures with 100.
 */
#include "tests/support/test_main.h"
#include "tests/ui/dialogs/effect_store/store_pictures.h"

VZ_USE_TEST_MAIN(interface_application);

namespace effect_store_test {

class StorePictures100 : public StorePictures
{
};

TEST_F(StorePictures100, KeepsTheStorePageAndTheFailurePage)
{
    drawAll(QStringLiteral("100"));
}

} // namespace effect_store_test
