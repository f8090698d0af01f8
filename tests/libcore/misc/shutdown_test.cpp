#include "libcore/misc/shutdown.h"

#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using core::misc::ShutdownCode;
using core::misc::shutdownVezmora;

TEST(ShutdownTest, WithoutAnApplicationNothingHappens)
{
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    shutdownVezmora(ShutdownCode::Restart);
    SUCCEED();
}

TEST(ShutdownTest, TheEventLoopEndsWithTheCode)
{
    EXPECT_EQ(static_cast<int>(ShutdownCode::Normal), 0);
    EXPECT_EQ(static_cast<int>(ShutdownCode::Restart), -1);

    int argc = 1;
    char arg0[] = "shutdown_test";
    char* argv[] = {arg0, nullptr};
    QCoreApplication app(argc, argv);
    for (ShutdownCode code : {ShutdownCode::Restart, ShutdownCode::Normal, ShutdownCode::Restart}) {
        QTimer::singleShot(0, [code] { shutdownVezmora(code); });
        // A guard against a loop that would never end.
        QTimer::singleShot(5000, [] { QCoreApplication::exit(99); });
        EXPECT_EQ(app.exec(), static_cast<int>(code));
    }
}

} // namespace
