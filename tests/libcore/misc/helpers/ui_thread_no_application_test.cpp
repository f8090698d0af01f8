#include "libcore/misc/helpers/ui_thread.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace {

using core::misc::helpers::isMainThread;
using core::misc::helpers::runInUIThread;
using core::misc::helpers::runInUIThreadSync;

std::string errorOf(void (*call)(std::function<void()>))
{
    try {
        call([] {});
    } catch (std::runtime_error const& e) {
        return e.what();
    }
    return "no error";
}

// One test, so the steps keep their order: first without an application object, then with one.
TEST(UIThreadWithoutApplication, RefusesUntilTheApplicationExistsThenWorks)
{
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    EXPECT_FALSE(isMainThread());

    std::string const expected = "Object must not be created until QCoreApplication is created";
    EXPECT_EQ(errorOf(runInUIThread), expected);
    // Nothing was created by the failed call: the next one tries again and fails the same way.
    EXPECT_EQ(errorOf(runInUIThread), expected);
    EXPECT_EQ(errorOf(runInUIThreadSync), expected);

    int argc = 1;
    char name[] = "ui_thread_no_application_test";
    char* argv[] = {name, nullptr};
    auto application = std::make_unique<QCoreApplication>(argc, argv);
    EXPECT_TRUE(isMainThread());
    int calls = 0;
    runInUIThread([&] { ++calls; });
    EXPECT_EQ(calls, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 1);
    runInUIThreadSync([&] { ++calls; });
    EXPECT_EQ(calls, 2);
}

} // namespace
