/*
 * Starts child programs, collects what they print through pipes and waits for them, with helpers
 * on top that drive the sqlite3 tool, read and write raw bytes and find databases by their header.
 * A run starts the child, drains its pipes to their ends and only then waits for it; a child
 * blocked on a full pipe would never exit. runCommand merges both streams and has practically no
 * deadline, while sqliteQuery keeps them apart and kills a child that outlasts its time.
 */
#include "tests/support/sqlite_cli.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <iterator>
#include <limits>
#include <stdexcept>

namespace test_support {

namespace {

// A program started with its output on pipes: the standard output, and the standard error on a second pipe or on
// the first.
struct SpawnedTool
{
    pid_t pid = -1;
    int out = -1;
    int errors = -1;
};

// Starts the program found on PATH, its input reading nothing. posix_spawn rather than fork: fork copies the page
// tables of the test program, which for one holding a settings store and its Qt objects cost many times what the
// sqlite3 tool itself takes, on each of the hundreds of queries a test makes. pid -1 when it cannot start.
SpawnedTool spawnTool(std::vector<std::string> const& arguments, bool separateErrors)
{
    SpawnedTool started;
    int out[2];
    int errors[2] = {-1, -1};
    // Close-on-exec keeps the pipes' original descriptors out of the started program; the dup2
    // actions below give it copies without that flag as its standard streams.
    if (pipe2(out, O_CLOEXEC) != 0 || (separateErrors && pipe2(errors, O_CLOEXEC) != 0))
        throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, separateErrors ? errors[1] : out[1], STDERR_FILENO);
    std::vector<char*> argv;
    for (auto const& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    int const error = posix_spawnp(&started.pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its write ends: a pipe reports its end only when no write end is open,
    // so readToolOutput would otherwise wait out its whole deadline.
    close(out[1]);
    if (separateErrors)
        close(errors[1]);
    if (error != 0) {
        close(out[0]);
        if (separateErrors)
            close(errors[0]);
        started.pid = -1;
        return started;
    }
    started.out = out[0];
    started.errors = separateErrors ? errors[0] : -1;
    return started;
}

// Reads both pipes to their ends, or until the deadline, and closes them; false when the deadline came first.
bool readToolOutput(SpawnedTool const& started, std::string& out, std::string& errors, int timeoutMs)
{
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // poll skips a negative descriptor, so an errors pipe of -1 needs no case of its own, and a
    // pipe that has ended is retired by setting it to -1.
    pollfd fds[2] = {{started.out, POLLIN, 0}, {started.errors, POLLIN, 0}};
    std::string* const into[2] = {&out, &errors};
    char buffer[4096];
    auto const closeAll = [&] {
        for (pollfd& fd : fds) {
            if (fd.fd >= 0)
                close(fd.fd);
            fd.fd = -1;
        }
    };
    while (fds[0].fd >= 0 || fds[1].fd >= 0) {
        auto const left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // The wait shrinks each round: with 10000 ms allowed and 4000 gone, poll gets at most
        // 6000. After an interrupted poll, ready is -1, so the loop below is skipped and the time
        // left is worked out anew.
        int const ready = left.count() > 0 ? poll(fds, 2, int(left.count())) : 0;
        if (ready == 0 || (ready < 0 && errno != EINTR)) {
            closeAll();
            return false;
        }
        for (int i = 0; i < 2 && ready > 0; ++i) {
            // Any event counts, not just POLLIN: a closed far end can show as POLLHUP alone, and
            // it takes the read returning 0 to retire the pipe.
            if (fds[i].fd < 0 || fds[i].revents == 0)
                continue;
            ssize_t const n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                into[i]->append(buffer, std::size_t(n));
            } else if (n == 0 || errno != EINTR) {
                close(fds[i].fd);
                fds[i].fd = -1;
            }
        }
    }
    return true;
}

} // namespace

CommandResult runCommand(std::vector<std::string> const& arguments)
{
    CommandResult result;
    SpawnedTool const started = spawnTool(arguments, false);
    if (started.pid < 0) {
        // What the shell gives for a program it cannot run.
        result.status = 127;
        return result;
    }
    std::string unused;
    readToolOutput(started, result.output, unused, std::numeric_limits<int>::max());
    int status = 0;
    waitpid(started.pid, &status, 0);
    // A program that exits with 3 gives 3; one ended by a signal has no exit code and gives -1.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string sqlite3Cli(std::filesystem::path const& file, std::string const& sql)
{
    CommandResult const result = runCommand({"sqlite3", "-batch", file.string(), sql});
    if (result.status != 0)
        throw std::runtime_error("sqlite3 failed on " + file.string() + ": " + result.output);
    return result.output;
}

CommandResult sqlite3CliResult(std::filesystem::path const& file, std::string const& sql)
{
    return runCommand({"sqlite3", "-batch", file.string(), sql});
}

std::string fileBytes(std::filesystem::path const& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(std::filesystem::path const& path, std::string const& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

QString sqliteQuery(QString const& path, QString const& sql)
{
    SpawnedTool const started = spawnTool({"sqlite3", "-readonly", path.toStdString(), sql.toStdString()}, true);
    if (started.pid < 0)
        return QStringLiteral("<sqlite3 failed: it did not start>");
    std::string out;
    std::string errors;
    bool const ended = readToolOutput(started, out, errors, 10000);
    // The kill comes before waitpid, which would otherwise block on a child still running; the
    // wait is needed either way, or the child stays a zombie.
    if (!ended)
        kill(started.pid, SIGKILL);
    int status = 0;
    waitpid(started.pid, &status, 0);
    if (!ended || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return QStringLiteral("<sqlite3 failed: %1>").arg(QString::fromStdString(errors));
    return QString::fromStdString(out).trimmed();
}

QStringList sqliteFilesUnder(QString const& folder)
{
    QStringList files;
    QDir const dir(folder);
    for (QFileInfo const& entry : dir.entryInfoList(QDir::Files)) {
        QFile file(entry.filePath());
        // The header is 15 characters and the literal's closing null, 16 bytes in all; an empty or
        // shorter file gives fewer bytes and does not match.
        if (file.open(QIODevice::ReadOnly) && file.read(16) == QByteArray("SQLite format 3", 16))
            files << entry.filePath();
    }
    for (QString const& sub : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        files << sqliteFilesUnder(dir.filePath(sub));
    return files;
}

} // namespace test_support
