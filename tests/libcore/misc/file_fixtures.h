#pragma once

// The files the tests lay out for the code under test to find: fake system folders, desktop entries.

#include <filesystem>
#include <fstream>
#include <string>

namespace misc_test {

// Writes the file whole, making its folder first.
inline void writeFile(std::filesystem::path const& path, std::string const& content)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

} // namespace misc_test
