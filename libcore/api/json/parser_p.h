#pragma once

#include "libcore/api/json/parser.h"
#include "libcore/api/results/general_result.h"

#include <QMap>
#include <QObject>
#include <QSharedPointer>
#include <QString>

namespace core::api::json {

// The parser's state and the receiver of every dispatched command's result, so that those connections end with
// the parser.
class Parser::Impl : public QObject
{
    Q_OBJECT
public:
    Impl(Parser* owner, core::Core* engineRoot, core::api::CommandProcessor* commandProcessor)
        : parser(owner), core(engineRoot), processor(commandProcessor)
    {}

    void processCommand(QString const& request);

public slots:
    // The answer writer: one answer for the first result of every dispatched command.
    void processResult(QSharedPointer<core::api::results::GeneralResult> const& result);

public:
    Parser* parser;
    core::Core* core;
    core::api::CommandProcessor* processor;
    // The request's session token by the id of every dispatched command not answered yet.
    QMap<int, QString> sessionTokens;
};

} // namespace core::api::json
