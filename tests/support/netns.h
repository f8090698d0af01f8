#pragma once

// Tests whose traffic must not leave the machine (multicast, sending from every local address) run in a private
// network namespace where only the loopback interface is up:
//
//     TEST(Discovery, FindsTheCamera)
//     {
//         if (test_support::runInPrivateNetwork())
//             return;   // the test ran in the namespace, and its result is this test's
//         ...           // here only inside it
//     }
//
// The test process starts the program again for this one test under `unshare -n`, with lo up (and, when asked,
// 127.0.0.2/8 added to it, so that the machine has two IPv4 addresses), waits for it and reports its failures.
// Inside, a socket bound to 127.0.0.1 that sends to a multicast group reaches the members that joined it on lo:
// Linux picks the interface of the bound source address, so no multicast route or socket option is needed.

namespace test_support {

struct PrivateNetworkOptions
{
    // 127.0.0.2/8 on lo besides 127.0.0.1.
    bool secondAddress = false;
    // For the whole run of the test in the namespace; it is killed after.
    int timeoutMs = 50000;
};

// False inside the namespace (the test goes on); true in the test process once the run inside has ended, with a
// failure added when it failed, did not run the test, or found an interface other than lo up.
bool runInPrivateNetwork(PrivateNetworkOptions const& options = {});

// Whether this process is the run of the current test inside its namespace.
bool insidePrivateNetwork();

// For a test program all of whose tests need it, called first thing in its main: starts the whole program again
// in a namespace of its own with only lo up, which the processes it starts (peers) inherit. Does not return in the
// first process; inside it returns true once it has checked that no interface but lo is up, and false (with the
// reason on standard error) when that fails or the namespace could not be made.
bool enterPrivateNetwork(int argc, char** argv);

} // namespace test_support
