// The start of the runtime tests: the whole test program runs in a network namespace of its own with only lo up,
// so that the announcements (multicast on every interface) and the streams never leave the machine, and the
// tests of parallel runs do not hear each other's senders. The peer processes it starts inherit the namespace.

#include "tests/support/test_main.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

VZ_TEST_MAIN(ndi_private_network)
{
    char const* inside = std::getenv("VZ_NDI_PRIVATE_NETWORK");
    if (inside == nullptr || std::strcmp(inside, "1") != 0) {
        ::setenv("VZ_NDI_PRIVATE_NETWORK", "1", 1);
        std::vector<char*> arguments = {const_cast<char*>("unshare"), const_cast<char*>("-n"), const_cast<char*>("--")};
        char self[4096] = {};
        ssize_t const length = ::readlink("/proc/self/exe", self, sizeof self - 1);
        arguments.push_back(length > 0 ? self : argv[0]);
        for (int i = 1; i < argc; ++i) {
            arguments.push_back(argv[i]);
        }
        arguments.push_back(nullptr);
        ::execvp("unshare", arguments.data());
        std::perror("unshare");
        return 1;
    }
    if (std::system("ip link set lo up") != 0) {
        std::fprintf(stderr, "cannot bring lo up in the private network namespace\n");
        return 1;
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
