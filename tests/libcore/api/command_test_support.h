#pragma once

// What the command tests of the API share: one engine root per test process (bringing it up takes far longer than
// any command), and running a command to catch its one result.

#include "libcore/api/commands/base_command.h"
#include "libcore/api/results/general_result.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/interfaces/i_core.h"
#include "tests/support/engine_root.h"

#include <QList>
#include <QSharedPointer>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <utility>

namespace api_command_test {

inline std::unique_ptr<test_support::Root>& rootHolder()
{
    static std::unique_ptr<test_support::Root> held;
    return held;
}

// Made on first use, ended after the last test.
inline test_support::Root& sharedRoot()
{
    if (!rootHolder())
        rootHolder() = std::make_unique<test_support::Root>();
    return *rootHolder();
}

class RootEnvironment : public ::testing::Environment
{
public:
    void TearDown() override { rootHolder().reset(); }
};

inline ::testing::Environment* const rootEnvironment = ::testing::AddGlobalTestEnvironment(new RootEnvironment);

inline core::video::box::ICollection* sharedCollection()
{
    return sharedRoot().video()->boxCollection();
}

// The command's one result; null (and a failed expectation) when it answered otherwise than once, before execute
// returned, with a result naming it.
inline QSharedPointer<core::api::results::GeneralResult>
runOnce(QSharedPointer<core::api::commands::BaseCommand> const& command, core::Core* core)
{
    QList<QSharedPointer<core::api::results::GeneralResult>> results;
    QObject::connect(command.data(), &core::api::commands::BaseCommand::result,
                     [&](QSharedPointer<core::api::results::GeneralResult> const& r) { results.append(r); });
    command->execute(core);
    EXPECT_EQ(results.size(), 1) << "a command answers exactly once, before execute returns";
    if (results.size() != 1)
        return {};
    EXPECT_EQ(results.front()->command(), command) << "the result names its command";
    EXPECT_EQ(results.front()->isOk(), results.front()->error().isEmpty());
    return results.front();
}

// The error text of the one result ("" for success).
inline QString errorOf(QSharedPointer<core::api::commands::BaseCommand> const& command, core::Core* core)
{
    auto const result = runOnce(command, core);
    return result ? result->error() : QStringLiteral("<no single result>");
}

template <typename Command, typename... Args> QSharedPointer<core::api::commands::BaseCommand> make(Args&&... args)
{
    return QSharedPointer<Command>::create(std::forward<Args>(args)...);
}

// The request's 32-bit number as the commands keep it: widened with its sign.
inline std::uint64_t widen(std::int32_t value)
{
    return static_cast<std::uint64_t>(static_cast<std::int64_t>(value));
}

} // namespace api_command_test
