#pragma once

// A parser whose processor only records what it is handed, so that a test can see the commands built and emit
// results of its own through their result signal.

#include "libcore/api/command_processor.h"
#include "libcore/api/commands/base_command.h"
#include "libcore/api/json/parser.h"
#include "libcore/api/results/general_result.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>
#include <json/json.h>

namespace parser_harness {

using core::api::commands::BaseCommand;
using core::api::results::GeneralResult;

class RecordingProcessor : public core::api::CommandProcessor
{
public:
    RecordingProcessor() : CommandProcessor(nullptr) {}
    void pushCommand(QSharedPointer<BaseCommand> const& command) override { pushed.append(command); }
    QList<QSharedPointer<BaseCommand>> pushed;
};

class Harness
{
public:
    Harness()
    {
        QObject::connect(&parser, &core::api::json::Parser::returnedResult,
                         [this](QString const& answer) { answers.append(answer); });
    }

    // The command the request built, or null when it was dropped.
    QSharedPointer<BaseCommand> dispatch(QString const& request)
    {
        int const before = processor.pushed.size();
        parser.processCommand(request);
        return processor.pushed.size() > before ? processor.pushed.back() : QSharedPointer<BaseCommand>();
    }

    template <class Command> Command const* build(QString const& request)
    {
        QSharedPointer<BaseCommand> const command = dispatch(request);
        held = command;
        EXPECT_TRUE(command) << request.toStdString();
        auto const* typed = dynamic_cast<Command const*>(command.data());
        EXPECT_TRUE(!command || typed) << "wrong command class for " << request.toStdString();
        return typed;
    }

    // Emits the result as the command would; the number of answers it caused is checked by the caller.
    static void deliver(QSharedPointer<GeneralResult> const& result) { emit result->command()->result(result); }

    static Json::Value parse(QString const& text)
    {
        Json::Value value;
        Json::Reader reader;
        EXPECT_TRUE(reader.parse(text.toStdString(), value)) << text.toStdString();
        return value;
    }

    RecordingProcessor processor;
    core::api::json::Parser parser{nullptr, &processor};
    QStringList answers;
    QSharedPointer<BaseCommand> held;
};

} // namespace parser_harness
