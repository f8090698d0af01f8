#pragma once

// Generated fixture files made once per build tree and shared by every entry that asks for them. Each ctest entry
// is a process of its own, so a fixture kept "once per program" would be made again by every entry; here it is
// kept under $VZ_TEST_FIXTURE_CACHE (<build>/test-fixtures), in a folder named after a hash of its recipe.
//
// The recipe must fully determine the files: the exact command lines and settings, and (as inputs) every script,
// source or data file the commands read, whose bytes go into the key, so that editing one makes a new folder.
// The files are shared: a test that changes or deletes one copies it first.
//
// The first process that needs a key makes the files into a temporary folder beside the final one and renames it
// into place; others wait on a lock file of that key (flock) and then use the finished folder. A maker that
// throws or records a test failure leaves nothing behind, and one that dies leaves only a temporary folder, which
// never counts as made and is removed by the next maker. Without VZ_TEST_FIXTURE_CACHE (a program run by hand)
// the files are made once per program in its own temporary folder.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace test_support {

struct FixtureRecipe
{
    // The readable start of the folder's name ("web-video-streams").
    std::string name;
    // The command lines and settings the files follow from, as text.
    std::string commands;
    // Scripts and other files the commands read; their bytes (not their paths) are part of the key, so that the
    // same content in another temporary folder finds the same entry.
    std::vector<std::filesystem::path> inputs;
};

// Writes the recipe's files into the (empty, existing) folder it is given; throws when a command fails.
using FixtureMaker = std::function<void(std::filesystem::path const& folder)>;

// The hash of the recipe (its text and its inputs' bytes), in hex. Throws when an input cannot be read.
std::string fixtureKey(FixtureRecipe const& recipe);

// The folder holding the recipe's files, made by `make` the first time the key is asked for. Throws
// std::runtime_error when the maker fails (after removing what it wrote).
std::filesystem::path sharedFixture(FixtureRecipe const& recipe, FixtureMaker const& make);

// One run of a program that reads `inputs` and writes `outputs`, all named in `command` (also inside an argument,
// as in "name=/tmp/x/member"). The run is made once per build tree: the key is the command with the inputs' and
// outputs' paths replaced by placeholders, and the inputs' bytes; the outputs are written into the shared folder
// and copied to their paths. An output whose path ends in a separator ("/tmp/x/archives/") is a folder, made empty
// for the program to fill; its files are copied into that folder, beside what is there already. Throws
// std::runtime_error, with what the program printed, when it fails.
struct SharedCommand
{
    std::string name;
    std::vector<std::string> command;
    std::vector<std::filesystem::path> inputs;
    std::vector<std::filesystem::path> outputs;
};
void runSharedCommand(SharedCommand const& run);

} // namespace test_support
