// A result emitted on a thread other than the parser's reaches the answer writer queued, on the parser's thread.

#include "libcore/api/commands/application_commands.h"
#include "libcore/api/results/results.h"
#include "tests/libcore/api/parser/parser_harness.h"
#include "tests/support/test_main.h"

#include <QTest>

#include <gtest/gtest.h>

#include <thread>

VZ_USE_TEST_MAIN(gui_application);

namespace answer_writer_thread_test {

using core::api::results::UiState;
using parser_harness::Harness;

TEST(AnswerWriterThreads, ResultFromAnotherThreadIsAnsweredOnTheParsersThread)
{
    Harness harness;
    auto const command = harness.dispatch(R"({"command":"get_ui_state","session_token":"t"})");
    ASSERT_TRUE(command);
    auto const result = QSharedPointer<UiState>::create(command, true);
    std::thread worker([&] { Harness::deliver(result); });
    worker.join();
    EXPECT_TRUE(harness.answers.isEmpty()) << "the answer waits for the parser's own thread";
    QTest::qWaitFor([&] { return !harness.answers.isEmpty(); }, 2000);
    ASSERT_EQ(harness.answers.size(), 1);
    EXPECT_EQ(Harness::parse(harness.answers.front())["data"]["is_hidden"], Json::Value(true));
}

} // namespace answer_writer_thread_test
