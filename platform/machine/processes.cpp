#include "platform/machine/processes.h"

#include <dirent.h>
#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <iterator>
#include <memory>

namespace platform::machine {

namespace {

bool parsePid(char const* name, std::int32_t* pid)
{
    if (!*name)
        return false;
    long value = 0;
    for (char const* p = name; *p; ++p) {
        if (*p < '0' || *p > '9')
            return false;
        value = value * 10 + (*p - '0');
        if (value > INT32_MAX)
            return false;
    }
    *pid = std::int32_t(value);
    return true;
}

std::string procPath(std::string const& root, std::int32_t pid, char const* entry)
{
    return root + "/proc/" + std::to_string(pid) + "/" + entry;
}

struct DirCloser
{
    void operator()(DIR* dir) const { closedir(dir); }
};

} // namespace

std::vector<std::int32_t> processIds(std::string const& root)
{
    std::vector<std::int32_t> ids;
    std::unique_ptr<DIR, DirCloser> dir(opendir((root + "/proc").c_str()));
    if (!dir)
        return ids;
    while (dirent const* entry = readdir(dir.get())) {
        std::int32_t pid = 0;
        if (parsePid(entry->d_name, &pid))
            ids.push_back(pid);
    }
    return ids;
}

std::string executablePath(std::int32_t pid, std::string const& root)
{
    std::string const link = procPath(root, pid, "exe");
    std::string buffer(PATH_MAX, '\0');
    ssize_t const length = readlink(link.c_str(), buffer.data(), buffer.size());
    // A full buffer may be a cut path; better none than a wrong one.
    if (length <= 0 || std::size_t(length) >= buffer.size())
        return {};
    buffer.resize(std::size_t(length));
    return buffer;
}

bool processRecord(std::int32_t pid, ProcRecord* record, std::string const& root)
{
    std::ifstream in(procPath(root, pid, "stat"), std::ios::binary);
    if (!in)
        return false;
    std::string line;
    try {
        line.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } catch (std::exception const&) {
        // The process ended between the open and the read (ESRCH): it is no longer in the table.
        return false;
    }
    // "pid (comm) state ppid ...": the name may itself hold spaces and parentheses, so it ends at the last ')'.
    std::size_t const open = line.find('(');
    std::size_t const close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open)
        return false;
    std::int32_t statPid = 0;
    std::string const pidText = line.substr(0, open == 0 ? 0 : open - 1);
    if (!parsePid(pidText.c_str(), &statPid))
        return false;
    // After the name: a space, the state letter, a space and the parent's identifier.
    std::size_t pos = close + 1;
    while (pos < line.size() && line[pos] == ' ')
        ++pos;
    if (pos >= line.size())
        return false;
    ++pos;
    while (pos < line.size() && line[pos] == ' ')
        ++pos;
    char* end = nullptr;
    long const ppid = std::strtol(line.c_str() + pos, &end, 10);
    if (end == line.c_str() + pos || ppid < 0 || ppid > INT32_MAX)
        return false;

    ProcRecord result;
    result.pid = statPid;
    result.ppid = std::int32_t(ppid);
    std::string const name = line.substr(open + 1, close - open - 1);
    std::strncpy(result.comm, name.c_str(), sizeof result.comm - 1);
    *record = result;
    return true;
}

int processTable(ProcRecord** records, unsigned long* count, std::string const& root)
{
    if (!records || !count)
        return EINVAL;
    *records = nullptr;
    *count = 0;
    errno = 0;
    std::unique_ptr<DIR, DirCloser> dir(opendir((root + "/proc").c_str()));
    if (!dir)
        return errno ? errno : ENOENT;
    dir.reset();

    std::vector<std::int32_t> const ids = processIds(root);
    std::vector<ProcRecord> table;
    table.reserve(ids.size());
    for (std::int32_t pid : ids) {
        ProcRecord record;
        if (processRecord(pid, &record, root))
            table.push_back(record);
    }
    if (table.empty())
        return 0;
    auto* block = static_cast<ProcRecord*>(std::malloc(table.size() * sizeof(ProcRecord)));
    if (!block)
        return ENOMEM;
    std::memcpy(block, table.data(), table.size() * sizeof(ProcRecord));
    *records = block;
    *count = table.size();
    return 0;
}

std::int32_t currentProcessId()
{
    return std::int32_t(getpid());
}

} // namespace platform::machine
