#pragma once

// What the benches that time the web API client beside curl share: one curl process posting a body file a number
// of times over one kept-alive connection, as the client keeps its own (and the event loop turned until a condition
// holds, from run_until.h).

#include "bench/run_until.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QString>

#include <cstdio>
#include <functional>

namespace bench {

// A curl --config file posting the body file to the address `count` times (entries joined by "next").
inline bool writeCurlConfig(QString const& configPath, QString const& url, QString const& bodyPath, int count)
{
    QFile config(configPath);
    if (!config.open(QIODevice::WriteOnly))
        return false;
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            config.write("next\n");
        config.write(QStringLiteral("url = \"%1\"\ndata-binary = \"@%2\"\nheader = \"Content-Type: application/json\"\n"
                                    "output = \"/dev/null\"\nsilent\nfail\n")
                         .arg(url, bodyPath)
                         .toUtf8());
    }
    return true;
}

// Milliseconds for one curl process running the config, or -1 when it failed.
inline double runCurl(QString const& configPath)
{
    QProcess curl;
    QElapsedTimer timer;
    timer.start();
    curl.start(QStringLiteral("curl"), {QStringLiteral("--config"), configPath});
    if (!curl.waitForFinished(120000) || curl.exitStatus() != QProcess::NormalExit || curl.exitCode() != 0) {
        std::fprintf(stderr, "curl failed: %s\n", curl.readAllStandardError().constData());
        return -1;
    }
    return timer.nsecsElapsed() / 1e6;
}

} // namespace bench
