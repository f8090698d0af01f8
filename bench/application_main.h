#pragma once

#include <QCoreApplication>

#include <cstdio>
#include <exception>

namespace bench {

// The start of a timing program whose engine classes want an application object: runs `run(argc, argv)` with one,
// and turns an exception into one line on standard error ("<name>: <what>") and exit code 1.
template <typename Run> int runWithApplication(int argc, char** argv, char const* name, Run run)
{
    QCoreApplication application(argc, argv);
    try {
        return run(argc, argv);
    } catch (std::exception const& error) {
        std::fprintf(stderr, "%s: %s\n", name, error.what());
        return 1;
    }
}

} // namespace bench
