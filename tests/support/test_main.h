#pragma once

// Every test program has the one main() of test_main.cpp. A test file whose tests need a start of their own (an
// application object, an environment set before Qt reads it, a check before GoogleTest starts) writes it as
//
//     VZ_TEST_MAIN(my_start)
//     {
//         QCoreApplication application(argc, argv);
//         ::testing::InitGoogleTest(&argc, argv);
//         return RUN_ALL_TESTS();
//     }
//
// and a file that needs only an application object names one of the common starts of test_main.cpp:
//
//     VZ_USE_TEST_MAIN(core_application);   // QCoreApplication
//     VZ_USE_TEST_MAIN(gui_application);    // QGuiApplication (offscreen unless a display is given)
//
// The build finds the name in the source and runs the file's tests with VZ_TEST_MAIN=<name> in their environment,
// which processes the tests start of their own inherit; main() hands over to the start of that name.

namespace test_support {

using TestMain = int (*)(int argc, char** argv);

// Registers a start under its name before main() runs; a name given twice ends the program.
struct TestMainRegistration
{
    TestMainRegistration(char const* name, TestMain main);
};

} // namespace test_support

#define VZ_TEST_MAIN(name)                                                                                             \
    static int vzTestMain_##name(int argc, char** argv);                                                               \
    static ::test_support::TestMainRegistration const vzTestMainRegistration_##name(#name, &vzTestMain_##name);        \
    static int vzTestMain_##name(int argc, char** argv)

#define VZ_USE_TEST_MAIN(name) static_assert(sizeof(#name) > 1, "a test start has a name")
