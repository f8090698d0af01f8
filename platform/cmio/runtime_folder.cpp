/*
 * Works out where the extension's socket lives and refuses a folder that belongs to someone else
 * or is open to others. socketPath() goes through runtimeFolder(), which creates or checks the
 * folder on each call, so merely asking for the path may throw. The two name functions touch no
 * files.
 */
#include "platform/cmio/runtime_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace platform::cmio {

void ensurePrivateFolder(std::string const& path)
{
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        throw std::runtime_error("cannot create " + path + ": " + std::strerror(errno));
    struct stat info = {};
    // lstat: a link planted under the name is refused, not followed.
    if (::lstat(path.c_str(), &info) != 0)
        throw std::runtime_error("cannot inspect " + path + ": " + std::strerror(errno));
    if (!S_ISDIR(info.st_mode))
        throw std::runtime_error(path + " is not a folder");
    if (info.st_uid != ::getuid())
        throw std::runtime_error(path + " belongs to another user");
    // One group or other bit is enough to refuse the folder: mode 0750 leaves 050 after the mask,
    // 0700 leaves 0.
    if ((info.st_mode & 077) != 0)
        throw std::runtime_error(path + " is open to other users");
}

std::string runtimeFolder(std::string const& bundleId)
{
    // The identifier becomes a single path component; a slash or a dot name would lead to some
    // other folder.
    if (bundleId.empty() || bundleId.find('/') != std::string::npos || bundleId == "." || bundleId == "..")
        throw std::runtime_error("invalid bundle identifier \"" + bundleId + "\"");
    char const* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string const folder = runtime && *runtime ? std::string(runtime) + "/" + bundleId
                                                   : "/tmp/" + bundleId + "-" + std::to_string(::getuid());
    ensurePrivateFolder(folder);
    return folder;
}

std::string socketPath(std::string const& bundleId)
{
    return runtimeFolder(bundleId) + "/cmio.sock";
}

std::string cameraNodeName()
{
    char const* given = std::getenv("VZ_CAMERA_NODE_NAME");
    return given && *given ? std::string(given) : std::string("vezmora-virtual-camera");
}

std::string cameraVendorName()
{
    return "Vezmora Software";
}

} // namespace platform::cmio
