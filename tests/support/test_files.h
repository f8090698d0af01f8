#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

class QByteArray;
class QString;
class QStringList;

namespace test_support {

// Runs an outside tool to the end, in folder when one is given, and returns what it printed; a tool that fails
// throws with its error output.
QByteArray runProgram(QString const& program, QStringList const& arguments);
QByteArray runProgram(QString const& program, QStringList const& arguments, QString const& folder);

// Writes a file, making its folder; false when it cannot be written whole.
bool writeFile(QString const& path, QByteArray const& contents);

QByteArray readFile(QString const& path);

// Writes a file whole, making the folders on its way; throws when it cannot.
void writeFileMakingFolders(std::filesystem::path const& path, std::string const& contents);

// Bytes that do not compress.
QByteArray randomBytes(int size);

// The message of the std::runtime_error a call throws, or "(no error)".
template <typename F> std::string errorOf(F&& f)
{
    try {
        f();
    } catch (std::runtime_error const& e) {
        return e.what();
    }
    return "(no error)";
}

} // namespace test_support
