#pragma once

// What the messaging command tests share beyond the other command tests' run of one command: the web API stand-in,
// answered with exact bodies.

#include "tests/libcore/network/web/api/command_run.h"
#include "tests/support/web_api_server.h"

#include <QJsonArray>
#include <QJsonObject>

namespace im_test {

class ImCommandTest : public web_api_test::CommandRun
{
protected:
    // Answers the command word with exactly this body.
    void answerText(QString const& word, QByteArray const& body)
    {
        server_.setScript(QJsonArray{
            QJsonObject{{QStringLiteral("command"), word}, {QStringLiteral("text"), QString::fromUtf8(body)}}});
    }

    test_support::WebApiServer server_;
};

} // namespace im_test
