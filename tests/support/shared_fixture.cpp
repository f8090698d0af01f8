#include "tests/support/shared_fixture.h"

#include "tests/support/sqlite_cli.h"
#include "tests/support/temp_folder.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>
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

namespace {

// Every occurrence of each path (the longest first, so that "/a/b1" is not taken for "/a/b" and a "1") replaced
// by its text.
std::string replacePaths(std::string text, std::vector<std::pair<std::string, std::string>> replacements)
{
    std::sort(replacements.begin(), replacements.end(),
              [](auto const& a, auto const& b) { return a.first.size() > b.first.size(); });
    std::string result;
    for (std::size_t at = 0; at < text.size();) {
        bool replaced = false;
        for (auto const& [from, to] : replacements) {
            if (!from.empty() && text.compare(at, from.size(), from) == 0) {
                result += to;
                at += from.size();
                replaced = true;
                break;
            }
        }
        if (!replaced)
            result += text[at++];
    }
    return result;
}

} // namespace

void runSharedCommand(SharedCommand const& run)
{
    // The name each output has in the shared folder: its number, with its extension (none for a folder, whose path
    // ends in a separator).
    std::vector<std::string> outputNames;
    for (std::size_t i = 0; i < run.outputs.size(); ++i)
        outputNames.push_back(std::to_string(i) + run.outputs[i].extension().string());

    std::vector<std::pair<std::string, std::string>> placeholders;
    for (std::size_t i = 0; i < run.inputs.size(); ++i)
        placeholders.emplace_back(run.inputs[i].string(), "<input " + std::to_string(i) + ">");
    for (std::size_t i = 0; i < run.outputs.size(); ++i)
        placeholders.emplace_back(run.outputs[i].string(), "<output " + outputNames[i] + ">");
    FixtureRecipe recipe{run.name, {}, run.inputs};
    for (auto const& argument : run.command) {
        // The length is the placeholder form's, so that paths of other lengths give the same key.
        std::string const general = replacePaths(argument, placeholders);
        recipe.commands += std::to_string(general.size()) + ":" + general + "\n";
    }

    std::filesystem::path const folder = sharedFixture(recipe, [&](std::filesystem::path const& made) {
        // The inputs stay as they are, also where an output's path is the start of theirs ("a.zip.members/0").
        for (std::size_t i = 0; i < run.outputs.size(); ++i) {
            if (!run.outputs[i].has_filename())
                std::filesystem::create_directories(made / outputNames[i]);
        }
        std::vector<std::pair<std::string, std::string>> redirected;
        for (auto const& input : run.inputs)
            redirected.emplace_back(input.string(), input.string());
        for (std::size_t i = 0; i < run.outputs.size(); ++i)
            redirected.emplace_back(run.outputs[i].string(), (made / outputNames[i]).string());
        std::vector<std::string> command;
        for (auto const& argument : run.command)
            command.push_back(replacePaths(argument, redirected));
        CommandResult const result = runCommand(command);
        if (result.status != 0)
            throw std::runtime_error(run.name + ": " + command.front() + " failed (" + std::to_string(result.status) +
                                     "): " + result.output);
        for (auto const& name : outputNames) {
            if (!std::filesystem::exists(made / name))
                throw std::runtime_error(run.name + ": " + command.front() + " did not write " + name);
        }
    });
    for (std::size_t i = 0; i < run.outputs.size(); ++i)
        std::filesystem::copy(folder / outputNames[i], run.outputs[i],
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::overwrite_existing);
}

} // namespace test_support
