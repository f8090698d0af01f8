#include "platform/cmio/other_producer.h"

#include "platform/cmio/little_endian.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>

namespace platform::cmio {

namespace {

constexpr char deletedSuffix[] = " (deleted)";
constexpr char mainProgramName[] = "vezmora";

std::string resolved(std::string const& path)
{
    char buffer[PATH_MAX];
    if (!::realpath(path.c_str(), buffer))
        return {};
    return buffer;
}

} // namespace

std::vector<std::uint8_t> OtherProducer::encode() const
{
    std::string const name = executable.substr(0, maxExecutableSize);
    std::vector<std::uint8_t> bytes(headerSize + name.size());
    little_endian::store32(bytes.data(), serial);
    little_endian::store32(bytes.data() + 4, kind);
    little_endian::store32(bytes.data() + 8, std::uint32_t(pid));
    little_endian::store32(bytes.data() + 12, std::uint32_t(mainPid));
    std::copy(name.begin(), name.end(), bytes.begin() + headerSize);
    return bytes;
}

bool OtherProducer::decode(std::vector<std::uint8_t> const& bytes, OtherProducer& producer)
{
    if (bytes.size() < headerSize || bytes.size() > headerSize + maxExecutableSize)
        return false;
    std::uint32_t const kind = little_endian::load32(bytes.data() + 4);
    if (kind > refused)
        return false;
    producer.serial = little_endian::load32(bytes.data());
    producer.kind = Kind(kind);
    producer.pid = std::int32_t(little_endian::load32(bytes.data() + 8));
    producer.mainPid = std::int32_t(little_endian::load32(bytes.data() + 12));
    producer.executable.assign(bytes.begin() + headerSize, bytes.end());
    return true;
}

std::string registeredMainProgram()
{
    if (char const* given = std::getenv("VZ_CAMERA_MAIN_PROGRAM"); given && *given)
        return given;
    char self[PATH_MAX];
    ssize_t const length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
        return {};
    std::string path(self, std::size_t(length));
    auto const slash = path.rfind('/');
    if (slash == std::string::npos)
        return {};
    return path.substr(0, slash + 1) + mainProgramName;
}

bool isRegisteredProgram(std::string const& executable, std::string const& registered)
{
    if (executable.empty() || registered.empty() || executable[0] != '/')
        return false;
    std::string running = executable;
    std::size_t const suffix = sizeof deletedSuffix - 1;
    // The kernel's mark of a removed file, unless a file of that very name exists: a program may be called so.
    if (running.size() > suffix && running.compare(running.size() - suffix, suffix, deletedSuffix) == 0 &&
        ::access(running.c_str(), F_OK) != 0)
        running.resize(running.size() - suffix);
    // The registration may name a link (a launcher in a bin folder); the kernel names the file itself.
    std::string const target = resolved(registered);
    return !target.empty() && (running == target || resolved(running) == target);
}

} // namespace platform::cmio
