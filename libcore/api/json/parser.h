#pragma once

#include "libcore/video/transition/type.h"

#include <QObject>
#include <QString>

#include <memory>

namespace core {
class Core;
}
namespace core::api {
class CommandProcessor;
}

namespace core::api::json {

// Turns one remote-control request text into a command, remembers the request's session token under the
// command's id and queues the command; when the command's result arrives it writes the answer and emits it
// through returnedResult. It never answers on its own: a request it cannot read, or that names no command, is
// dropped. Lives on the thread that creates it; results emitted elsewhere arrive queued.
class Parser : public QObject
{
    Q_OBJECT
public:
    // Neither the engine root nor the processor is owned. With a null processor the token is stored and the
    // command goes nowhere.
    Parser(core::Core* core, core::api::CommandProcessor* processor);
    // Tokens of commands still waiting are dropped; their results are not answered.
    ~Parser() override;

    class Impl;

public slots:
    // One JSON root; text after the first complete value is ignored.
    void processCommand(QString const& request);

signals:
    void returnedResult(QString const& answer);

private:
    std::unique_ptr<Impl> d;
};

// The transition of that exact name; one past the last transition (18) when no name matches.
core::video::transition::Type stringToTransition(QString const& name);
// The protocol's name of the transition; empty for a value outside the table.
QString transitionToString(core::video::transition::Type type);

} // namespace core::api::json
