#include "platform/machine/login_items.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace platform::machine {

namespace {

namespace fs = std::filesystem;

char const kGroup[] = "[Desktop Entry]";
char const kSuffix[] = ".desktop";
int const kMaxEntryNumber = 10000;

std::string trimmed(std::string const& text)
{
    auto const begin = text.find_first_not_of(" \t\r");
    if (begin == std::string::npos) {
        return std::string();
    }
    auto const end = text.find_last_not_of(" \t\r");
    return text.substr(begin, end - begin + 1);
}

// The escapes every string value of a desktop entry may carry.
std::string unescapeValue(std::string const& value)
{
    std::string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        char const c = value[i];
        if (c != '\\' || i + 1 == value.size()) {
            out += c;
            continue;
        }
        char const next = value[++i];
        switch (next) {
        case 's':
            out += ' ';
            break;
        case 'n':
            out += '\n';
            break;
        case 't':
            out += '\t';
            break;
        case 'r':
            out += '\r';
            break;
        case '\\':
            out += '\\';
            break;
        default:
            // Not a string escape: left for the Exec quoting rules, which have their own.
            out += '\\';
            out += next;
            break;
        }
    }
    return out;
}

std::string escapeValue(std::string const& value)
{
    std::string out;
    out.reserve(value.size() + 8);
    for (std::size_t i = 0; i < value.size(); ++i) {
        char const c = value[i];
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        case ' ':
            // Leading blanks would be trimmed away by readers.
            out += i == 0 ? "\\s" : " ";
            break;
        default:
            out += c;
            break;
        }
    }
    return out;
}

// The first argument of an Exec command line, after the string escapes are gone.
std::string firstArgument(std::string const& command)
{
    std::size_t i = command.find_first_not_of(" \t");
    if (i == std::string::npos) {
        return std::string();
    }
    std::string word;
    if (command[i] == '"') {
        bool closed = false;
        for (++i; i < command.size(); ++i) {
            char const c = command[i];
            if (c == '"') {
                closed = true;
                break;
            }
            if (c == '\\' && i + 1 < command.size()) {
                char const next = command[i + 1];
                if (next == '"' || next == '`' || next == '$' || next == '\\') {
                    word += next;
                    ++i;
                    continue;
                }
            }
            word += c;
        }
        if (!closed) {
            // An unterminated quote makes the whole line invalid.
            return std::string();
        }
    } else {
        auto const end = command.find_first_of(" \t", i);
        word = command.substr(i, end == std::string::npos ? std::string::npos : end - i);
    }
    // A literal percent sign is written doubled; single ones are field codes that name no program.
    std::string program;
    for (std::size_t k = 0; k < word.size(); ++k) {
        program += word[k];
        if (word[k] == '%' && k + 1 < word.size() && word[k + 1] == '%') {
            ++k;
        }
    }
    return program;
}

std::string quotedExecArgument(std::string const& argument)
{
    std::string quoted = "\"";
    for (char const c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') {
            quoted += '\\';
        }
        quoted += c;
        if (c == '%') {
            quoted += '%';
        }
    }
    quoted += '"';
    return quoted;
}

bool isEntryFile(fs::directory_entry const& entry)
{
    std::error_code ec;
    std::string const name = entry.path().filename().string();
    std::size_t const suffixLength = sizeof kSuffix - 1;
    return name.size() > suffixLength && name.compare(name.size() - suffixLength, suffixLength, kSuffix) == 0 &&
           entry.is_regular_file(ec);
}

bool writeAll(int fd, std::string const& text)
{
    std::size_t written = 0;
    while (written < text.size()) {
        ssize_t const n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        written += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

std::string autostartFolder()
{
    char const* config = std::getenv("XDG_CONFIG_HOME");
    if (config && config[0] == '/') {
        return std::string(config) + "/autostart";
    }
    char const* home = std::getenv("HOME");
    if (home && home[0] == '/') {
        return std::string(home) + "/.config/autostart";
    }
    return std::string();
}

std::string loginItemProgram(std::string const& entryFile)
{
    std::ifstream in(entryFile);
    if (!in) {
        return std::string();
    }
    bool inGroup = false;
    std::string line;
    while (std::getline(in, line)) {
        std::string const text = trimmed(line);
        if (text.empty() || text[0] == '#') {
            continue;
        }
        if (text[0] == '[') {
            inGroup = text == kGroup;
            continue;
        }
        if (!inGroup) {
            continue;
        }
        auto const equals = text.find('=');
        if (equals == std::string::npos || trimmed(text.substr(0, equals)) != "Exec") {
            continue;
        }
        return firstArgument(unescapeValue(trimmed(text.substr(equals + 1))));
    }
    return std::string();
}

std::vector<std::string> loginItemsOf(std::string const& folder, std::string const& program)
{
    std::vector<std::string> items;
    if (folder.empty() || program.empty()) {
        return items;
    }
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) {
        return items;
    }
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) {
            break;
        }
        if (isEntryFile(*it) && loginItemProgram(it->path().string()) == program) {
            items.push_back(it->path().string());
        }
    }
    std::sort(items.begin(), items.end());
    return items;
}

std::string addLoginItem(std::string const& folder, std::string const& stem, std::string const& name,
                         std::string const& program)
{
    if (folder.empty() || stem.empty() || program.empty()) {
        return std::string();
    }
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        return std::string();
    }
    std::string const content = std::string(kGroup) + "\nType=Application\nName=" + escapeValue(name) +
                                "\nExec=" + escapeValue(quotedExecArgument(program)) + "\n";
    for (int number = 0; number <= kMaxEntryNumber; ++number) {
        std::string const path =
            folder + "/" + stem + (number == 0 ? std::string() : "-" + std::to_string(number)) + kSuffix;
        // Exclusive creation: an entry of someone else, or one made at the same moment, is never overwritten.
        int const fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) {
            if (errno == EEXIST) {
                continue;
            }
            return std::string();
        }
        bool const ok = writeAll(fd, content);
        bool const closed = ::close(fd) == 0;
        if (!ok || !closed) {
            ::unlink(path.c_str());
            return std::string();
        }
        return path;
    }
    return std::string();
}

bool removeLoginItems(std::string const& folder, std::string const& program)
{
    bool allRemoved = true;
    for (std::string const& item : loginItemsOf(folder, program)) {
        std::error_code ec;
        // An entry that vanished meanwhile is as good as removed.
        fs::remove(item, ec);
        if (ec) {
            allRemoved = false;
        }
    }
    return allRemoved;
}

} // namespace platform::machine
