#include "core/video/driver/extension_driver.h"

#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

VZ_USE_TEST_MAIN(core_application);

namespace {

using core::video::driver::ExtensionDriver;

TEST(ExtensionDriver, WithoutARunningExtensionTheConstructorThrows)
{
    test_support::TempFolder runtime;
    std::filesystem::create_directories(runtime.path() / "run");
    ::chmod((runtime.path() / "run").c_str(), 0700);
    ::setenv("XDG_RUNTIME_DIR", (runtime.path() / "run").c_str(), 1);
    ::setenv("VZ_CAMERA_EXTENSION_ID", ("com.vezmora.none" + std::to_string(::getpid())).c_str(), 1);
    EXPECT_THROW(ExtensionDriver driver, ExtensionDriver::ExtensionDriverException);
    EXPECT_THROW(ExtensionDriver quiet(false), ExtensionDriver::ExtensionDriverException);
    ::unsetenv("VZ_CAMERA_EXTENSION_ID");
    ::unsetenv("XDG_RUNTIME_DIR");
}

} // namespace
