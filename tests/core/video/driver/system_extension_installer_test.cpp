#include "core/video/driver/system_extension_installer.h"

#include "core/video/driver/request_delegate.h"
#include "platform/cmio/runtime_folder.h"
#include "platform/machine/login_items.h"
#include "platform/sysext/extension_manager.h"
#include "tests/support/log_capture.h"
#include "tests/support/runtime_folder.h"
#include "tests/support/test_main.h"

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <vector>

VZ_USE_TEST_MAIN(core_application);

namespace {

using core::video::driver::ExtensionStatus;
using core::video::driver::ISystemExtensionInstallerCallback;
using core::video::driver::RequestDelegate;
using core::video::driver::SystemExtensionInstaller;
namespace sysext = platform::sysext;
namespace fs = std::filesystem;

constexpr int generousMs = 20000;

// The stand-in extension: listens on the extension's socket until it is told to end. "stubborn" ignores SIGTERM;
// "quitter" ends at once; "handover" ends at once too, leaving the socket to another instance that answers a
// moment later (as when a second start finds the first one serving).
constexpr char fakeExtension[] = R"(#!/usr/bin/env python3
import os, signal, socket, sys, time
kind = os.environ.get('FAKE_EXTENSION_KIND', 'normal')
if kind == 'quitter':
    sys.exit(3)
if kind == 'handover':
    if os.fork() != 0:
        os._exit(1)
    time.sleep(0.1)
if kind == 'stubborn':
    signal.signal(signal.SIGTERM, signal.SIG_IGN)
folder = os.path.join(os.environ['XDG_RUNTIME_DIR'], os.environ['VZ_CAMERA_EXTENSION_ID'])
os.makedirs(folder, mode=0o700, exist_ok=True)
path = os.path.join(folder, 'cmio.sock')
try:
    os.unlink(path)
except FileNotFoundError:
    pass
server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
server.bind(path)
server.listen(16)
while True:
    client, _ = server.accept()
    client.close()
)";

// Gone, or a zombie that only waits to be reaped by whoever adopted it.
bool ended(int pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return true;
    auto const close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

class RecordingCallback : public ISystemExtensionInstallerCallback
{
public:
    void onExtensionRequestSuccess() override { calls.push_back("success"); }
    void onExtensionRequestError() override { calls.push_back("error"); }
    void onExtensionRequestEnabledResult(std::vector<ExtensionStatus> const& found) override
    {
        calls.push_back("properties");
        statuses = found;
    }
    void onExtensionInstallationInProgress() override { calls.push_back("approval"); }

    // Runs the event loop until the number of answers is reached.
    bool waitCalls(std::size_t count)
    {
        return QTest::qWaitFor([&] { return calls.size() >= count; }, generousMs);
    }

    std::vector<std::string> calls;
    std::vector<ExtensionStatus> statuses;
};

class SystemExtensionInstallerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        static std::atomic<int> counter{0};
        bundleId =
            "com.vezmora.test" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".cameraExtension";
        ::setenv("XDG_CONFIG_HOME", (runtime.path() / "config").c_str(), 1);
        ::setenv("VZ_CAMERA_EXTENSION_ID", bundleId.c_str(), 1);
        ::setenv("FAKE_EXTENSION_KIND", "normal", 1);
        program = writeProgram(runtime.path() / "bin");
        ::setenv("VZ_CAMERA_EXTENSION_PROGRAM", program.c_str(), 1);
    }

    void TearDown() override
    {
        // Whatever a failed test left running.
        if (int const pid = sysext::runningExtensionProcess(bundleId))
            ::kill(pid, SIGKILL);
        for (char const* name : {"XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "VZ_CAMERA_EXTENSION_ID",
                                 "VZ_CAMERA_EXTENSION_PROGRAM", "FAKE_EXTENSION_KIND"})
            ::unsetenv(name);
    }

    static std::string writeProgram(fs::path const& folder)
    {
        fs::create_directories(folder);
        fs::path const path = folder / "vezmora-camera-extension";
        std::ofstream(path) << fakeExtension;
        ::chmod(path.c_str(), 0755);
        return path.string();
    }

    std::string entry() const { return sysext::autostartEntry(bundleId); }

    test_support::RuntimeFolder runtime;
    std::string bundleId;
    std::string program;
};

TEST_F(SystemExtensionInstallerTest, ActivationRegistersAndStartsTheExtensionAndDeactivationUndoesIt)
{
    RecordingCallback callback;
    SystemExtensionInstaller installer(QString::fromStdString(bundleId), &callback);

    // Nothing installed: an empty answer.
    EXPECT_TRUE(installer.checkIsRunning());
    ASSERT_TRUE(callback.waitCalls(1));
    EXPECT_EQ(callback.calls.back(), "properties");
    EXPECT_TRUE(callback.statuses.empty());

    installer.install();
    ASSERT_TRUE(callback.waitCalls(2));
    ASSERT_EQ(callback.calls.back(), "success");
    EXPECT_EQ(platform::machine::loginItemProgram(entry()), program);
    int const pid = sysext::runningExtensionProcess(bundleId);
    ASSERT_GT(pid, 0);
    // Detached: a session of its own, nothing of ours on its standard streams.
    EXPECT_NE(::getsid(pid), ::getsid(0));
    EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(pid) + "/fd/1"), fs::path("/dev/null"));

    installer.checkIsRunning();
    ASSERT_TRUE(callback.waitCalls(3));
    ASSERT_EQ(callback.statuses.size(), 1u);
    EXPECT_TRUE(callback.statuses[0].enabled);
    EXPECT_FALSE(callback.statuses[0].awaitingUserApproval);
    EXPECT_FALSE(callback.statuses[0].uninstalling);

    // Activating again replaces the entry and keeps the one running program.
    installer.install();
    ASSERT_TRUE(callback.waitCalls(4));
    EXPECT_EQ(callback.calls.back(), "success");
    EXPECT_EQ(sysext::runningExtensionProcess(bundleId), pid);

    installer.uninstallWaitComplete();
    EXPECT_EQ(sysext::runningExtensionProcess(bundleId), 0);
    EXPECT_FALSE(fs::exists(entry()));
    EXPECT_TRUE(ended(pid));
}

// A registered extension whose program ended (or that the session never started) is started again when asked
// about, as the system keeps an activated extension running; one whose program is gone stays installed, disabled.
TEST_F(SystemExtensionInstallerTest, AnEntryWithoutARunningProgramIsStartedWhenAskedAbout)
{
    RecordingCallback callback;
    SystemExtensionInstaller installer(QString::fromStdString(bundleId), &callback);
    installer.install();
    ASSERT_TRUE(callback.waitCalls(1));
    int const first = sysext::runningExtensionProcess(bundleId);
    ::kill(first, SIGKILL);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sysext::runningExtensionProcess(bundleId) == 0; }, generousMs));

    installer.checkIsRunning();
    ASSERT_TRUE(callback.waitCalls(2));
    ASSERT_EQ(callback.statuses.size(), 1u);
    EXPECT_TRUE(callback.statuses[0].enabled);
    int const second = sysext::runningExtensionProcess(bundleId);
    EXPECT_GT(second, 0);
    EXPECT_NE(second, first);

    ::kill(second, SIGKILL);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sysext::runningExtensionProcess(bundleId) == 0; }, generousMs));
    fs::remove(program);
    installer.checkIsRunning();
    ASSERT_TRUE(callback.waitCalls(3));
    ASSERT_EQ(callback.statuses.size(), 1u);
    EXPECT_FALSE(callback.statuses[0].enabled);
}

TEST_F(SystemExtensionInstallerTest, AProgramPathWithBlanksQuotesAndDollarsStartsThatProgram)
{
    std::string const odd = writeProgram(runtime.path() / "my \"odd\" $HOME `x` \\dir");
    ::setenv("VZ_CAMERA_EXTENSION_PROGRAM", odd.c_str(), 1);
    RecordingCallback callback;
    SystemExtensionInstaller installer(QString::fromStdString(bundleId), &callback);
    installer.install();
    ASSERT_TRUE(callback.waitCalls(1));
    ASSERT_EQ(callback.calls.back(), "success");
    EXPECT_EQ(platform::machine::loginItemProgram(entry()), odd);
    installer.uninstallWaitComplete();
}

TEST_F(SystemExtensionInstallerTest, AMissingProgramFailsAsExtensionNotFound)
{
    ::setenv("VZ_CAMERA_EXTENSION_PROGRAM", (runtime.path() / "nothing-here").c_str(), 1);
    RecordingCallback callback;
    std::string const logged = test_support::textLoggedBy([&] {
        SystemExtensionInstaller installer(QString::fromStdString(bundleId), &callback);
        installer.install();
        ASSERT_TRUE(callback.waitCalls(1));
    });
    EXPECT_EQ(callback.calls, std::vector<std::string>{"error"});
    EXPECT_NE(logged.find("System extension error: Error: Extension Not Found"), std::string::npos) << logged;
    EXPECT_FALSE(fs::exists(entry()));
}

TEST_F(SystemExtensionInstallerTest, AProgramThatEndsAtOnceFailsUnlessAnotherInstanceAnswers)
{
    struct Case
    {
        char const* kind;
        std::string answer;
        bool running;
    };
    Case const cases[] = {{"quitter", "error", false}, {"handover", "success", true}};
    for (auto const& c : cases) {
        ::setenv("FAKE_EXTENSION_KIND", c.kind, 1);
        RecordingCallback callback;
        SystemExtensionInstaller installer(QString::fromStdString(bundleId), &callback);
        installer.install();
        ASSERT_TRUE(callback.waitCalls(1)) << c.kind;
        EXPECT_EQ(callback.calls, std::vector<std::string>{c.answer}) << c.kind;
        EXPECT_EQ(sysext::runningExtensionProcess(bundleId) != 0, c.running) << c.kind;
    }
}

TEST_F(SystemExtensionInstallerTest, DeactivationKillsAProgramThatIgnoresTheRequestToEnd)
{
    ::setenv("FAKE_EXTENSION_KIND", "stubborn", 1);
    RecordingCallback callback;
    SystemExtensionInstaller installer(QString::fromStdString(bundleId), &callback);
    installer.install();
    ASSERT_TRUE(callback.waitCalls(1));
    int const pid = sysext::runningExtensionProcess(bundleId);
    ASSERT_GT(pid, 0);
    auto const start = std::chrono::steady_clock::now();
    installer.uninstallWaitComplete();
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    EXPECT_EQ(sysext::runningExtensionProcess(bundleId), 0);
    EXPECT_TRUE(ended(pid));
    EXPECT_FALSE(fs::exists(entry()));
}

TEST_F(SystemExtensionInstallerTest, DeactivationOfANotInstalledExtensionEndsTheWaitThroughTheErrorPath)
{
    std::string const logged = test_support::textLoggedBy([&] {
        SystemExtensionInstaller installer(QString::fromStdString(bundleId), nullptr);
        installer.uninstallWaitComplete();
    });
    EXPECT_NE(logged.find("Uninstall extension request: " + bundleId), std::string::npos);
    EXPECT_NE(logged.find("Error: Extension Not Found"), std::string::npos);
    EXPECT_NE(logged.find("On request error"), std::string::npos);
}

TEST_F(SystemExtensionInstallerTest, AnAnswerAfterTheInstallerIsGoneReachesNobody)
{
    RecordingCallback callback;
    {
        SystemExtensionInstaller installer(QString::fromStdString(bundleId), &callback);
        installer.checkIsRunning();
    }
    QTest::qWait(300);
    EXPECT_TRUE(callback.calls.empty());
}

TEST_F(SystemExtensionInstallerTest, AProgramThatStoppedAcceptingIsNotWaitedForWithoutBound)
{
    // A listener that never accepts, its backlog already full: the next connect finds no room.
    std::string const path = platform::cmio::socketPath(bundleId);
    int const listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    ASSERT_LT(path.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr const*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 0), 0);
    std::vector<int> fillers;
    for (int i = 0; i < 4; ++i) {
        int const filler = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        ASSERT_GE(filler, 0);
        if (::connect(filler, reinterpret_cast<sockaddr const*>(&address), sizeof address) != 0) {
            ::close(filler);
            break;
        }
        fillers.push_back(filler);
    }
    ASSERT_FALSE(fillers.empty());

    auto asked = std::async(std::launch::async, [&] { return sysext::runningExtensionProcess(bundleId); });
    bool const answered = asked.wait_for(std::chrono::milliseconds(generousMs)) == std::future_status::ready;
    // Closing the listener frees a connect that is still waiting, so that a failure here does not hang.
    ::close(listener);
    ASSERT_TRUE(answered);
    EXPECT_EQ(asked.get(), 0);
    for (int filler : fillers)
        ::close(filler);
}

TEST(RequestDelegate, ResultsOtherThanCompletedCallNothingAndApprovalIsPassedOn)
{
    RecordingCallback callback;
    RequestDelegate delegate(&callback);
    delegate.requestDidFinishWithResult(sysext::RequestResult::WillCompleteAfterReboot);
    EXPECT_TRUE(callback.calls.empty());
    delegate.requestNeedsUserApproval();
    delegate.requestDidFinishWithResult(sysext::RequestResult::Completed);
    EXPECT_EQ(callback.calls, (std::vector<std::string>{"approval", "success"}));
    EXPECT_EQ(delegate.actionForReplacingExtension({}, {}), sysext::ReplacementAction::Replace);

    delegate.setCallback(nullptr);
    std::string const logged = test_support::textLoggedBy([&] { delegate.requestFoundProperties({}); });
    EXPECT_NE(logged.find("Callback is nullptr"), std::string::npos);
}

TEST(RequestDelegate, PropertiesAreLoggedAndPassedOnInOrder)
{
    RecordingCallback callback;
    RequestDelegate delegate(&callback);
    std::string const logged = test_support::textLoggedBy([&] {
        delegate.requestFoundProperties({{"a.b.c", true, false, true}, {"a.b.c", false, true, false}});
    });
    EXPECT_NE(logged.find("Extension: a.b.c is enabled 1, is awaiting user approval 0, is uninstalling 1"),
              std::string::npos)
        << logged;
    ASSERT_EQ(callback.statuses.size(), 2u);
    EXPECT_TRUE(callback.statuses[0].uninstalling);
    EXPECT_TRUE(callback.statuses[1].awaitingUserApproval);
}

TEST(RequestDelegate, ErrorTextsComeFromTheTableOrFromTheErrorItself)
{
    struct Case
    {
        std::string domain;
        int code;
        std::string expected;
    };
    Case const cases[] = {
        {sysext::errorDomain, 2, "Error: Missing Entitlements"},
        {sysext::errorDomain, 4, "Error: Extension Not Found"},
        {sysext::errorDomain, 6, "Error: Duplicate Extension Identifer"},
        {sysext::errorDomain, 13, "Error: Error Authorization Required"},
        {sysext::errorDomain, 1, "its own words"},
        {sysext::errorDomain, 14, "its own words"},
        {"NSPOSIXErrorDomain", 4, "its own words"},
    };
    for (auto const& item : cases) {
        sysext::Error error;
        error.domain = item.domain;
        error.code = item.code;
        error.localizedDescription = "its own words";
        EXPECT_EQ(RequestDelegate::stringForError(error).toStdString(), item.expected) << item.code;
    }

    RecordingCallback callback;
    RequestDelegate delegate(&callback);
    sysext::Error other{"NSPOSIXErrorDomain", 2, "No such file", " Try again.", " It is gone."};
    std::string const logged = test_support::textLoggedBy([&] { delegate.requestDidFailWithError(other); });
    EXPECT_NE(logged.find("System extension error: No such file No such file Try again. It is gone."),
              std::string::npos)
        << logged;
    EXPECT_EQ(callback.calls, std::vector<std::string>{"error"});
}

} // namespace
