#include "tests/support/test_main.h"

#include "libcore/misc/leak_check_gl_driver.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <system_error>

namespace test_support {
namespace {

std::map<std::string, TestMain>& starts()
{
    static std::map<std::string, TestMain> registered;
    return registered;
}

bool matches(std::string const& compiled, std::string const& suite)
{
    // <suite>, <instantiation>/<suite>, <suite>/<type index>, <instantiation>/<suite>/<type index>
    if (compiled == suite)
        return true;
    std::string const slashed = "/" + suite;
    auto const at = compiled.find(slashed + "/");
    return compiled.rfind(suite + "/", 0) == 0 || at != std::string::npos ||
           (compiled.size() > slashed.size() &&
            compiled.compare(compiled.size() - slashed.size(), slashed.size(), slashed) == 0);
}

// The build registers one ctest entry per suite it finds in the sources; this finds the suites it missed (a test
// written through a macro of its own, say), which no entry would ever run.
int expectSuites(char const* listFile)
{
    std::ifstream in(listFile);
    if (!in) {
        std::fprintf(stderr, "cannot read the list of registered suites %s\n", listFile);
        return 2;
    }
    std::set<std::string> registered;
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            registered.insert(line);

    std::set<std::string> used;
    int missing = 0;
    auto const* unit = ::testing::UnitTest::GetInstance();
    for (int i = 0; i < unit->total_test_suite_count(); ++i) {
        auto const* suite = unit->GetTestSuite(i);
        bool enabled = false;
        for (int j = 0; j < suite->total_test_count(); ++j)
            enabled = enabled || std::strncmp(suite->GetTestInfo(j)->name(), "DISABLED_", 9) != 0;
        if (!enabled)
            continue;
        bool found = false;
        for (auto const& name : registered) {
            if (matches(suite->name(), name)) {
                found = true;
                used.insert(name);
            }
        }
        if (!found) {
            std::fprintf(stderr, "the suite %s is compiled in but no ctest entry runs it\n", suite->name());
            ++missing;
        }
    }
    for (auto const& name : registered) {
        if (!used.count(name)) {
            std::fprintf(stderr, "the registered suite %s has no enabled test in the program\n", name.c_str());
            ++missing;
        }
    }
    if (missing == 0)
        std::printf("%zu suites, every one registered\n", registered.size());
    return missing == 0 ? 0 : 1;
}

// The folder a program run by hand made its home; removed when the program ends.
std::string& ownHome()
{
    static std::string folder;
    return folder;
}
pid_t& ownHomeMaker()
{
    static pid_t pid = 0;
    return pid;
}

void removeOwnHome()
{
    // Not by a forked child that exits (a death test's), while the program that made the folder runs on in it.
    if (::getpid() != ownHomeMaker())
        return;
    std::error_code ignored;
    std::filesystem::remove_all(ownHome(), ignored);
}

// Whatever starts a test program, ctest through run-test.sh or a developer by hand, its tests write only into a
// home of their own: a test that saves settings, empties its data folder or installs a package would otherwise do
// it in the user's real one. VZ_TEST_HOME says that one was made already: by run-test.sh, or by the test program
// that started this one as its child (which may have pointed HOME at another folder of its own for it). Otherwise
// the program makes its own, points the same variables at it, and removes it at its end.
bool givePrivateHome()
{
    char const* made = std::getenv("VZ_TEST_HOME");
    if (made && *made)
        return true;
    char const* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vz-test-home.XXXXXX";
    if (!::mkdtemp(pattern.data())) {
        std::fprintf(stderr, "cannot make a private home folder from %s: %s\n", pattern.c_str(), std::strerror(errno));
        return false;
    }
    ownHome() = pattern;
    ownHomeMaker() = ::getpid();
    std::atexit(removeOwnHome);
    struct Folder
    {
        char const* variable;
        char const* below;
    };
    static Folder const folders[] = {{"HOME", ""},
                                     {"VZ_TEST_HOME", ""},
                                     {"XDG_DATA_HOME", "/.local/share"},
                                     {"XDG_CONFIG_HOME", "/.config"},
                                     {"XDG_CACHE_HOME", "/.cache"},
                                     {"XDG_STATE_HOME", "/.local/state"},
                                     {"XDG_RUNTIME_DIR", "/.runtime"},
                                     {"VEZMORA_DATA_HOME", "/vezmora-data"},
                                     {"VEZMORA_SHARED_HOME", "/vezmora-shared"}};
    for (auto const& folder : folders) {
        std::string const path = pattern + folder.below;
        std::error_code error;
        std::filesystem::create_directories(path, error);
        if (error || ::setenv(folder.variable, path.c_str(), 1) != 0) {
            std::fprintf(stderr, "cannot make the private folder %s\n", path.c_str());
            return false;
        }
    }
    ::chmod((pattern + "/.runtime").c_str(), 0700);
    return true;
}

} // namespace

TestMainRegistration::TestMainRegistration(char const* name, TestMain main)
{
    if (!starts().emplace(name, main).second) {
        std::fprintf(stderr, "two test starts are named %s\n", name);
        std::abort();
    }
}

} // namespace test_support

VZ_TEST_MAIN(core_application)
{
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

VZ_TEST_MAIN(gui_application)
{
    QGuiApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

int main(int argc, char** argv)
{
    if (!test_support::givePrivateHome())
        return 2;
    // Qt takes the first thread that asks for its thread data as the program's main thread. In a test without an
    // application object that would be the first worker thread to make a QObject (a sample, say); when that worker's
    // data is freed, Qt also forgets the data of whichever thread frees it, which is then never freed, and the next
    // thread to ask becomes the main thread in turn. Asking here, as an application object would, keeps the role on
    // the thread of main().
    QThread::currentThread();
    static char const expectOption[] = "--vz-expect-suites=";
    if (argc == 2 && std::strncmp(argv[1], expectOption, sizeof expectOption - 1) == 0) {
        char const* listFile = argv[1] + sizeof expectOption - 1;
        int count = 1;
        ::testing::InitGoogleTest(&count, argv);
        return test_support::expectSuites(listFile);
    }

    char const* name = std::getenv("VZ_TEST_MAIN");
    if (name && *name) {
        auto const start = test_support::starts().find(name);
        if (start == test_support::starts().end()) {
            std::fprintf(stderr, "this test program has no test start named %s\n", name);
            return 2;
        }
        return start->second(argc, argv);
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
