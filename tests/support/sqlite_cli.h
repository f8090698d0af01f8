#pragma once

// Runs outside tools on database files: the sqlite3 command-line program reads what the code under test wrote,
// and makes the fixtures it should read.

#include <filesystem>
#include <string>
#include <vector>

class QString;
class QStringList;

namespace test_support {

struct CommandResult
{
    int status = -1;
    std::string output; // standard output and standard error together
};

// Runs the program with the arguments, without a shell, and collects what it prints.
CommandResult runCommand(std::vector<std::string> const& arguments);

// What `sqlite3 -batch file sql` prints; a failing run throws, so that a fixture cannot silently stay unmade.
std::string sqlite3Cli(std::filesystem::path const& file, std::string const& sql);

// The same, for checks that expect the tool to fail.
CommandResult sqlite3CliResult(std::filesystem::path const& file, std::string const& sql);

std::string fileBytes(std::filesystem::path const& path);

void writeFile(std::filesystem::path const& path, std::string const& bytes);

// What the statement printed (rows on lines, columns separated by "|"), trimmed; "<sqlite3 failed: ...>" when the
// program could not run or reported an error. Read-only, so it can look at a file that a store holds open.
QString sqliteQuery(QString const& path, QString const& sql);

// The SQLite files in the folder and below it, known by their header, for a check of each after a kill.
QStringList sqliteFilesUnder(QString const& folder);

} // namespace test_support
