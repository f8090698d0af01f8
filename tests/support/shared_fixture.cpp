#include "tests/support/shared_fixture.h"

#include "tests/support/temp_folder.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <mutex>
#include <stdexcept>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace test_support {

namespace {

// The marker of a folder still being made: "<final name>.making-<pid>".
constexpr char kMakingMarker[] = ".making-";

// An exclusive flock on the key's lock file, held while it lives (and dropped by the kernel if the process dies).
class KeyLock
{
public:
    explicit KeyLock(std::filesystem::path const& path)
    {
        m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (m_fd < 0)
            throw std::runtime_error("cannot open the fixture lock " + path.string() + ": " + std::strerror(errno));
        while (::flock(m_fd, LOCK_EX) != 0) {
            if (errno != EINTR) {
                int const error = errno;
                ::close(m_fd);
                throw std::runtime_error("cannot lock " + path.string() + ": " + std::strerror(error));
            }
        }
    }
    ~KeyLock() { ::close(m_fd); }
    KeyLock(KeyLock const&) = delete;
    KeyLock& operator=(KeyLock const&) = delete;

private:
    int m_fd = -1;
};

// Makes the files into a temporary folder beside `final` and renames it into place; on failure removes it.
void makeInto(std::filesystem::path const& final, FixtureMaker const& make)
{
    std::filesystem::path const making = final.string() + kMakingMarker + std::to_string(::getpid());
    std::filesystem::remove_all(making);
    std::filesystem::create_directories(making);
    bool const failedBefore = ::testing::Test::HasFailure();
    try {
        make(making);
    } catch (...) {
        std::error_code ignored;
        std::filesystem::remove_all(making, ignored);
        throw;
    }
    if (!failedBefore && ::testing::Test::HasFailure()) {
        std::error_code ignored;
        std::filesystem::remove_all(making, ignored);
        throw std::runtime_error("making the fixture " + final.filename().string() + " failed");
    }
    std::filesystem::rename(making, final);
}

// Removes what dead makers of `final` left (the caller holds the key's lock, so no maker is alive).
void removeLeftovers(std::filesystem::path const& final)
{
    std::string const prefix = final.filename().string() + kMakingMarker;
    for (auto const& entry : std::filesystem::directory_iterator(final.parent_path())) {
        if (entry.path().filename().string().rfind(prefix, 0) == 0)
            std::filesystem::remove_all(entry.path());
    }
}

} // namespace

std::string fixtureKey(FixtureRecipe const& recipe)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    auto const addPart = [&](std::string const& part) {
        // Each part with its length, so that no two different recipes join into the same bytes.
        std::string const length = std::to_string(part.size()) + ":";
        hash.addData(length.data(), int(length.size()));
        hash.addData(part.data(), int(part.size()));
    };
    addPart(recipe.name);
    addPart(recipe.commands);
    for (auto const& input : recipe.inputs) {
        std::ifstream in(input, std::ios::binary);
        if (!in)
            throw std::runtime_error("cannot read the fixture input " + input.string());
        addPart(input.string());
        addPart(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    }
    return hash.result().toHex().toStdString();
}

std::filesystem::path sharedFixture(FixtureRecipe const& recipe, FixtureMaker const& make)
{
    // Threads of one program ask one at a time; processes are kept apart by the key's lock file.
    static std::mutex mutex;
    static std::set<std::string> known;
    std::lock_guard<std::mutex> const guard(mutex);

    std::string const folderName = recipe.name + "-" + fixtureKey(recipe).substr(0, 24);
    char const* cache = std::getenv("VZ_TEST_FIXTURE_CACHE");
    if (!cache || !*cache) {
        static TempFolder own;
        std::filesystem::path const final = own.path() / folderName;
        if (!std::filesystem::exists(final))
            makeInto(final, make);
        return final;
    }
    std::filesystem::path const final = std::filesystem::path(cache) / folderName;
    if (known.count(final.string()))
        return final;
    // A folder of that name is only ever there whole: it appears by a rename of a finished one.
    if (!std::filesystem::exists(final)) {
        std::filesystem::create_directories(cache);
        KeyLock const lock(std::filesystem::path(cache) / (folderName + ".lock"));
        if (!std::filesystem::exists(final)) {
            removeLeftovers(final);
            makeInto(final, make);
        }
    }
    known.insert(final.string());
    return final;
}

} // namespace test_support
