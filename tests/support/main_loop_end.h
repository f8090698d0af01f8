#pragma once

// The code the application's main event loop ends with when an action runs in it, as the program's own loop would
// end: for the code a restart or a quit asks for.

#include <QCoreApplication>
#include <QTimer>

#include <functional>

namespace test_support {

// Runs the action from QCoreApplication::exec() and returns what the loop ended with: the action's code, or
// `otherwise` when the action ended nothing within the wait. The application's own loop, unlike a QEventLoop,
// leaves no ended state behind, so the loops that follow (a dialog's, say) run as usual.
inline int mainLoopEnd(std::function<void()> const& action, int otherwise = 0, int waitMs = 200)
{
    QTimer fallback;
    fallback.setSingleShot(true);
    QObject::connect(&fallback, &QTimer::timeout, [otherwise] { QCoreApplication::exit(otherwise); });
    QTimer::singleShot(0, &fallback, [&] {
        action();
        fallback.start(waitMs);
    });
    return QCoreApplication::exec();
}

} // namespace test_support
