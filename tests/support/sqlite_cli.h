#pragma once

// Runs outside tools on database files: the sqlite3 command-line program reads what the code under test wrote,
// and makes the fixtures it should read.

#include <QProcess>
#include <QString>
#include <QStringList>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace test_support {

struct CommandResult
{
    int status = -1;
    std::string output; // standard output and standard error together
};

// Runs the program with the arguments, without a shell, and collects what it prints.
inline CommandResult runCommand(std::vector<std::string> const& arguments)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        throw std::runtime_error("pipe failed");
    pid_t const child = fork();
    if (child < 0)
        throw std::runtime_error("fork failed");
    if (child == 0) {
        dup2(pipeEnds[1], STDOUT_FILENO);
        dup2(pipeEnds[1], STDERR_FILENO);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        std::vector<char*> argv;
        for (auto const& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(pipeEnds[1]);
    CommandResult result;
    char buffer[4096];
    for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0)
            break;
        result.output.append(buffer, static_cast<std::size_t>(n));
    }
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// What `sqlite3 -batch file sql` prints; a failing run throws, so that a fixture cannot silently stay unmade.
inline std::string sqlite3Cli(std::filesystem::path const& file, std::string const& sql)
{
    CommandResult const result = runCommand({"sqlite3", "-batch", file.string(), sql});
    if (result.status != 0)
        throw std::runtime_error("sqlite3 failed on " + file.string() + ": " + result.output);
    return result.output;
}

// The same, for checks that expect the tool to fail.
inline CommandResult sqlite3CliResult(std::filesystem::path const& file, std::string const& sql)
{
    return runCommand({"sqlite3", "-batch", file.string(), sql});
}

inline std::string fileBytes(std::filesystem::path const& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeFile(std::filesystem::path const& path, std::string const& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

// What the statement printed (rows on lines, columns separated by "|"), trimmed; "<sqlite3 failed: ...>" when the
// program could not run or reported an error. Read-only, so it can look at a file that a store holds open.
inline QString sqliteQuery(QString const& path, QString const& sql)
{
    QProcess process;
    process.start(QStringLiteral("sqlite3"), {QStringLiteral("-readonly"), path, sql});
    if (!process.waitForFinished(10000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QStringLiteral("<sqlite3 failed: %1>").arg(QString::fromUtf8(process.readAllStandardError()));
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

} // namespace test_support
