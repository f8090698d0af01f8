#include "tests/support/netns.h"

#include "tests/support/background_process.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_folder.h"

#include <QString>

#include <gtest/gtest.h>

#include <ifaddrs.h>
#include <net/if.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace test_support {

namespace {

char const insideVariable[] = "VZ_PRIVATE_NETWORK_TEST";
char const insideProgramVariable[] = "VZ_PRIVATE_NETWORK_PROGRAM";

std::string currentTestName()
{
    auto const* info = ::testing::UnitTest::GetInstance()->current_test_info();
    if (!info)
        return {};
    return std::string(info->test_suite_name()) + "." + info->name();
}

// The interfaces that are up, other than loopback.
std::set<std::string> outsideInterfacesUp()
{
    std::set<std::string> names;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return {"(getifaddrs failed)"};
    for (ifaddrs* entry = list; entry; entry = entry->ifa_next)
        if ((entry->ifa_flags & IFF_UP) && !(entry->ifa_flags & IFF_LOOPBACK))
            names.insert(entry->ifa_name);
    freeifaddrs(list);
    return names;
}

} // namespace

bool insidePrivateNetwork()
{
    char const* inside = std::getenv(insideVariable);
    return inside && !currentTestName().empty() && currentTestName() == inside;
}

bool enterPrivateNetwork(int argc, char** argv)
{
    if (!std::getenv(insideProgramVariable)) {
        ::setenv(insideProgramVariable, "1", 1);
        // Root makes the namespace itself; anyone else needs a user namespace to be allowed one.
        std::string const setup = "ip link set lo up && exec \"$0\" \"$@\"";
        // The program's own path, read before the shell replaces this process (for which /proc/self/exe is sh).
        char path[4096] = {};
        ssize_t const length = ::readlink("/proc/self/exe", path, sizeof path - 1);
        std::string const self = length > 0 ? std::string(path, std::size_t(length)) : std::string(argv[0]);
        std::vector<char*> arguments{const_cast<char*>("unshare"), const_cast<char*>(geteuid() == 0 ? "-n" : "-rn"),
                                     const_cast<char*>("sh"), const_cast<char*>("-c"),
                                     const_cast<char*>(setup.c_str()), const_cast<char*>(self.c_str())};
        for (int i = 1; i < argc; ++i)
            arguments.push_back(argv[i]);
        arguments.push_back(nullptr);
        ::execvp("unshare", arguments.data());
        std::perror("unshare");
        return false;
    }
    auto const outside = outsideInterfacesUp();
    for (auto const& name : outside)
        std::fprintf(stderr, "the private network has the interface %s up besides lo\n", name.c_str());
    return outside.empty();
}

bool runInPrivateNetwork(PrivateNetworkOptions const& options)
{
    std::string const test = currentTestName();
    if (insidePrivateNetwork()) {
        auto const outside = outsideInterfacesUp();
        for (auto const& name : outside)
            ADD_FAILURE() << "the private network has the interface " << name << " up besides lo";
        if (!outside.empty())
            std::exit(1);
        return false;
    }

    std::string setup = "ip link set lo up";
    if (options.secondAddress)
        setup += " && ip addr add 127.0.0.2/8 dev lo";
    setup += " && exec \"$0\" \"$@\"";
    // Root makes the namespace itself; anyone else needs a user namespace to be allowed one.
    std::vector<std::string> command{"unshare",
                                     geteuid() == 0 ? "-n" : "-rn",
                                     "sh",
                                     "-c",
                                     setup,
                                     testProgramPath().toStdString(),
                                     "--gtest_filter=" + test};

    TempFolder folder;
    std::string const logPath = folder.str() + "/private-network.log";
    EnvironmentChange const inside(insideVariable, test);
    std::string output;
    int const status = runCommand(command, logPath, options.timeoutMs, &output);
    if (status == -1)
        output = readTextFile(logPath);
    bool const ran = output.find("[  PASSED  ] 1 test") != std::string::npos ||
                     output.find("[  FAILED  ] 1 test") != std::string::npos;
    if (status == -1)
        ADD_FAILURE() << test << " did not end within " << options.timeoutMs << " ms in its private network:\n"
                      << lastPart(output, 6000);
    else if (status != 0 || !ran)
        ADD_FAILURE() << test << " failed in its private network (status " << status << "):\n"
                      << lastPart(output, 6000);
    return true;
}

} // namespace test_support
