/*
 * Finds the desktop entry that starts a given program. The folders are searched in the order
 * given, and within each the ".desktop" files in sorted order; each file is parsed, the first word
 * of its Exec is taken and compared with the executable, and the first match wins. Folders and
 * files that cannot be read are skipped without an error, so the caller learns only whether an
 * entry was found.
 */
#include "platform/machine/application_entry.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

namespace platform::machine {

namespace {

namespace fs = std::filesystem;

// Spaces and tabs around a desktop-entry line or value, and the \r of a CRLF line.
std::string trimBlanks(std::string const& text)
{
    std::size_t const begin = text.find_first_not_of(" \t\r");
    if (begin == std::string::npos)
        return {};
    std::size_t const end = text.find_last_not_of(" \t\r");
    return text.substr(begin, end - begin + 1);
}

// The program of an Exec line: its first word, which may be quoted.
std::string firstWord(std::string const& exec)
{
    std::string const text = trimBlanks(exec);
    if (!text.empty() && text.front() == '"') {
        // A backslash takes the next character literally, and the closing quote ends the word:
        // "/opt/my app/run" %U gives /opt/my app/run. Without a closing quote the rest of the line
        // is the word.
        std::string word;
        for (std::size_t i = 1; i < text.size(); ++i) {
            if (text[i] == '\\' && i + 1 < text.size())
                word += text[++i];
            else if (text[i] == '"')
                break;
            else
                word += text[i];
        }
        return word;
    }
    // With no blank in the text find_first_of gives npos, and substr then returns all of it.
    return text.substr(0, text.find_first_of(" \t"));
}

// A key missing from the file leaves its member empty, which the search rejects for type and exec
// and lets through for name and icon.
struct Parsed
{
    std::string name;
    std::string icon;
    std::string exec;
    std::string type;
    bool hidden = false;
};

bool parse(fs::path const& file, Parsed* parsed)
{
    std::ifstream in(file);
    if (!in)
        return false;
    std::string line;
    bool inMainGroup = false;
    while (std::getline(in, line)) {
        line = trimBlanks(line);
        if (line.empty() || line.front() == '#')
            continue;
        if (line.front() == '[') {
            // Other groups, such as those of desktop actions, have a Name and an Exec of their
            // own, which would overwrite the main ones.
            inMainGroup = line == "[Desktop Entry]";
            continue;
        }
        if (!inMainGroup)
            continue;
        std::size_t const equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        std::string const key = trimBlanks(line.substr(0, equals));
        std::string const value = trimBlanks(line.substr(equals + 1));
        // Keys are compared whole, so a translated "Name[de]" is passed over. If a key is
        // repeated, the last value stays.
        if (key == "Name")
            parsed->name = value;
        else if (key == "Icon")
            parsed->icon = value;
        else if (key == "Exec")
            parsed->exec = value;
        else if (key == "Type")
            parsed->type = value;
        else if (key == "Hidden")
            parsed->hidden = value == "true";
    }
    // True says only that the file could be opened; whether it describes an application is for the
    // caller to check.
    return true;
}

bool sameFile(std::string const& a, std::string const& b)
{
    std::error_code ec;
    // Equal paths match without a look at the disk. Otherwise equivalent follows symbolic links,
    // so a link and its target match; with ec given, a missing file yields false rather than an
    // exception.
    return a == b || fs::equivalent(a, b, ec);
}

} // namespace

std::vector<std::string> applicationFolders()
{
    std::vector<std::string> folders;
    char const* dataHome = std::getenv("XDG_DATA_HOME");
    char const* home = std::getenv("HOME");
    // A variable that is set but empty counts as unset.
    if (dataHome && *dataHome)
        folders.push_back(std::string(dataHome) + "/applications");
    else if (home && *home)
        folders.push_back(std::string(home) + "/.local/share/applications");
    char const* dataDirs = std::getenv("XDG_DATA_DIRS");
    std::string const dirs = dataDirs && *dataDirs ? dataDirs : "/usr/local/share:/usr/share";
    std::size_t start = 0;
    // Empty parts are dropped: "/a::/b" gives two folders. With "/a:" start reaches the size of
    // the string, where substr is still valid and returns an empty part.
    while (start <= dirs.size()) {
        std::size_t const colon = dirs.find(':', start);
        std::string const dir = dirs.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        if (!dir.empty())
            folders.push_back(dir + "/applications");
        if (colon == std::string::npos)
            break;
        start = colon + 1;
    }
    return folders;
}

bool findApplicationEntry(std::string const& executable, std::vector<std::string> const& folders,
                          ApplicationEntry* entry)
{
    if (executable.empty() || !entry)
        return false;
    std::string const baseName = fs::path(executable).filename().string();
    // An entry of a more important folder hides the one of the same name further down.
    std::set<std::string> seen;
    for (std::string const& folder : folders) {
        std::error_code ec;
        fs::directory_iterator it(folder, ec);
        if (ec)
            continue;
        std::vector<fs::path> files;
        // A failed increment leaves the iterator at the end, so the files gathered up to then are
        // still examined.
        for (; it != fs::directory_iterator(); it.increment(ec)) {
            if (ec)
                break;
            if (it->path().extension() == ".desktop")
                files.push_back(it->path());
        }
        // Directory order is unspecified; sorting makes the choice among several matching entries
        // repeatable.
        std::sort(files.begin(), files.end());
        for (fs::path const& file : files) {
            // The name is noted before the file is parsed, so an entry that is hidden or
            // unreadable still masks its namesakes in later folders. A user's copy with
            // Hidden=true thus removes the system's entry.
            if (!seen.insert(file.filename().string()).second)
                continue;
            Parsed parsed;
            if (!parse(file, &parsed) || parsed.hidden || parsed.type != "Application")
                continue;
            std::string const program = firstWord(parsed.exec);
            if (program.empty())
                continue;
            // Only an absolute program is compared as a file. Anything else must equal the bare
            // file name, so "tool" matches /usr/bin/tool while "bin/tool" does not.
            bool const matches = program.front() == '/' ? sameFile(program, executable) : program == baseName;
            if (!matches)
                continue;
            // entry is written only on a match and keeps its old contents otherwise.
            entry->path = file.string();
            entry->name = parsed.name;
            entry->icon = parsed.icon;
            return true;
        }
    }
    return false;
}

} // namespace platform::machine
