#pragma once

// Further starts of the program under test: the test program runs one of its own disabled tests,
// Child.DISABLED_<name>, in a process of its own, and the child reports through its gtest result. A name with a
// dot in it is taken as the whole test name, for children of another suite ("VideoChild.DISABLED_ReadValues").

#include <utility>
#include <vector>

class QProcess;
class QString;

namespace test_support {

// Variables added to the child's environment, as name and value.
using ChildEnvironment = std::vector<std::pair<QString, QString>>;

// The program's own path, also before (or without) a QCoreApplication.
QString testProgramPath();

// The gtest filter that selects the child called `name`.
QString childTestName(char const* name);

// Starts Child.DISABLED_<name>, with the extra environment; the caller waits for it (or talks to it).
void startChild(QProcess& process, char const* name);
void startChild(QProcess& process, char const* name, ChildEnvironment const& environment);

// Starts the child as startChild does, in a mount namespace of its own where `folder` is a disk of `size` (a tmpfs;
// "1m", "64k"): a real disk that fills up, which goes away with the child. False, with nothing started, where no
// mount namespace can be made (root makes one itself; anyone else needs user namespaces).
bool startChildOnSmallDisk(QProcess& process, char const* name, QString const& folder, QString const& size,
                           ChildEnvironment const& environment);

// Expects a started child to end normally, within the time and with exit code 0, having printed `success`: the
// line a child that ends itself (as a crash would) prints in place of gtest's report.
void expectChildEnded(QProcess& process, char const* name, QString const& success, int timeoutMs = 20000);

// Expects a started child to end, within the time, with its one test passed.
void expectChildPassed(QProcess& process, char const* name, int timeoutMs = 20000);

// One start of the program: runs the child to its end and expects it to pass.
void runChild(char const* name);
void runChild(char const* name, ChildEnvironment const& environment);

// The same on the data folder dataHome.
void runChild(char const* name, QString const& dataHome);

} // namespace test_support
