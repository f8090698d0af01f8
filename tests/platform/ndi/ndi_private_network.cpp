// The start of the runtime tests: the whole test program runs in a network namespace of its own with only lo up,
// so that the announcements (multicast on every interface) and the streams never leave the machine, and the
// tests of parallel runs do not hear each other's senders. The peer processes it starts inherit the namespace.

#include "tests/support/netns.h"
#include "tests/support/test_main.h"

#include <gtest/gtest.h>

VZ_TEST_MAIN(ndi_private_network)
{
    if (!test_support::enterPrivateNetwork(argc, argv))
        return 1;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
