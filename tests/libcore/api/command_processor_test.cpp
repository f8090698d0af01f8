// The command queue: order, one command per turn of the event loop, never nested, and nothing run once the queue
// is gone.

#include "libcore/api/command_processor.h"
#include "libcore/api/commands/base_command.h"
#include "tests/support/test_main.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QStringList>
#include <QTest>
#include <QWeakPointer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

VZ_USE_TEST_MAIN(gui_application);

namespace command_processor_test {

using core::api::CommandProcessor;
using core::api::CommandType;

// Writes its name into the shared journal when it runs, and runs an optional action inside its execute.
class JournalCommand : public core::api::commands::BaseCommand
{
public:
    JournalCommand(QString name, QStringList* journal, std::function<void()> during = {})
        : BaseCommand(CommandType::GetUiState), m_name(std::move(name)), m_journal(journal), m_during(std::move(during))
    {}
    void execute(core::Core* core) override
    {
        engine = core;
        m_journal->append(m_name + QStringLiteral(" begin"));
        if (m_during)
            m_during();
        m_journal->append(m_name + QStringLiteral(" end"));
        emitResult();
    }
    core::Core* engine = nullptr;

private:
    QString m_name;
    QStringList* m_journal;
    std::function<void()> m_during;
};

QSharedPointer<core::api::commands::BaseCommand> journalCommand(QString name, QStringList* journal,
                                                                std::function<void()> during = {})
{
    return QSharedPointer<JournalCommand>::create(std::move(name), journal, std::move(during));
}

// Lets the event loop run until the journal holds `entries` lines or a second passes.
void waitFor(QStringList const& journal, int entries)
{
    // The callers compare the journal afterwards; a wait that ran out shows there.
    (void)QTest::qWaitFor([&] { return journal.size() >= entries; }, 1000);
    // A little more, so that a surplus run would show.
    QCoreApplication::processEvents();
}

TEST(CommandProcessor, RunsInPushOrderLaterAndOnePerTurn)
{
    auto* const engine = reinterpret_cast<core::Core*>(0x1);
    CommandProcessor processor(engine);
    QStringList journal;
    auto const first = journalCommand(QStringLiteral("A"), &journal);
    processor.pushCommand(first);
    // An ordinary event posted between two pushes runs between the two commands: the queue does not drain
    // itself in one turn.
    QMetaObject::invokeMethod(
        &processor, [&] { journal.append(QStringLiteral("event")); }, Qt::QueuedConnection);
    processor.pushCommand(journalCommand(QStringLiteral("B"), &journal));
    processor.pushCommand(journalCommand(QStringLiteral("C"), &journal));
    EXPECT_TRUE(journal.isEmpty()) << "pushing never runs a command";

    waitFor(journal, 7);
    EXPECT_EQ(journal, QStringList({"A begin", "A end", "event", "B begin", "B end", "C begin", "C end"}));
    EXPECT_EQ(first.staticCast<JournalCommand>()->engine, engine) << "execute gets the engine root";
}

TEST(CommandProcessor, CommandPushedDuringExecuteWaitsForItsEnd)
{
    CommandProcessor processor(nullptr);
    QStringList journal;
    processor.pushCommand(journalCommand(QStringLiteral("outer"), &journal, [&] {
        processor.pushCommand(journalCommand(QStringLiteral("inner"), &journal));
    }));
    waitFor(journal, 4);
    EXPECT_EQ(journal, QStringList({"outer begin", "outer end", "inner begin", "inner end"}));
}

TEST(CommandProcessor, NullCommandIsSkippedAndTheQueueGoesOn)
{
    CommandProcessor processor(nullptr);
    QStringList journal;
    processor.pushCommand({});
    processor.pushCommand(journalCommand(QStringLiteral("A"), &journal));
    waitFor(journal, 2);
    EXPECT_EQ(journal, QStringList({"A begin", "A end"}));
}

// A client that sends faster than the engine runs its requests: beyond the bound, each further command is refused
// at once, with a result, instead of growing the queue; those taken still run, and room frees as they do.
TEST(CommandProcessor, ACommandBeyondTheBoundIsRefusedAtOnceWithAResult)
{
    CommandProcessor processor(nullptr);
    QStringList journal;
    QStringList refusals;
    auto watched = [&](QString const& name) {
        auto const command = journalCommand(name, &journal);
        QObject::connect(command.data(), &core::api::commands::BaseCommand::result,
                         [&refusals, name](QSharedPointer<core::api::results::GeneralResult> const& result) {
                             if (!result->isOk())
                                 refusals << name + QStringLiteral(": ") + result->error();
                         });
        return command;
    };
    for (int i = 0; i < CommandProcessor::kMaxQueuedCommands; ++i)
        processor.pushCommand(journalCommand(QString::number(i), &journal));
    processor.pushCommand(watched(QStringLiteral("over")));
    EXPECT_EQ(refusals, QStringList{"over: internal error"}) << "refused during the push";
    EXPECT_TRUE(journal.isEmpty());

    waitFor(journal, 2 * CommandProcessor::kMaxQueuedCommands);
    ASSERT_EQ(journal.size(), 2 * CommandProcessor::kMaxQueuedCommands) << "every command taken ran";
    EXPECT_FALSE(journal.contains(QStringLiteral("over begin")));
    processor.pushCommand(watched(QStringLiteral("after")));
    waitFor(journal, 2 * CommandProcessor::kMaxQueuedCommands + 2);
    EXPECT_EQ(journal.last(), QStringLiteral("after end")) << "room again once the queue ran";
    EXPECT_EQ(refusals.size(), 1);
}

TEST(CommandProcessor, DestroyedWithCommandsQueuedRunsNoneAndReleasesThem)
{
    QStringList journal;
    QWeakPointer<core::api::commands::BaseCommand> watched;
    {
        auto processor = std::make_unique<CommandProcessor>(nullptr);
        auto const command = journalCommand(QStringLiteral("A"), &journal);
        watched = command;
        processor->pushCommand(command);
        processor->pushCommand(journalCommand(QStringLiteral("B"), &journal));
    }
    // The turns posted for them find no queue.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(journal.isEmpty());
    EXPECT_TRUE(watched.isNull()) << "the queue held the last reference";
}

} // namespace command_processor_test
