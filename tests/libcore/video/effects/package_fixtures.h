#pragma once

// Effect packages made and inspected by outside tools: python3's zipfile and json modules, unzip, base64 and
// md5sum, so that what the engine writes is read by something other than the engine.

#include "tests/support/shared_fixture.h"
#include "tests/support/sqlite_cli.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>

#include <gtest/gtest.h>

#include <exception>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace effects_test {

struct Member
{
    std::string name;
    QByteArray bytes;
};

inline std::string str(QByteArray const& bytes)
{
    return bytes.toStdString();
}

// Runs python3 with the script and arguments; a failing script fails the test with what it printed.
inline std::string python(std::string const& script, std::vector<std::string> const& arguments = {})
{
    std::vector<std::string> command{"/usr/bin/python3", "-c", script};
    command.insert(command.end(), arguments.begin(), arguments.end());
    auto const result = test_support::runCommand(command);
    EXPECT_EQ(result.status, 0) << result.output;
    return result.output;
}

struct Archive
{
    std::filesystem::path path;
    std::vector<Member> members;
};

// ZIP archives with the members in the given order, all written by one run of python3's zipfile (deflated). The
// run is made once per build tree for the same members (test_support::runSharedCommand) and its archives copied
// to their paths.
inline void makeZips(std::vector<Archive> const& archives)
{
    std::vector<std::string> arguments;
    std::vector<std::filesystem::path> inputs;
    std::vector<std::filesystem::path> outputs;
    for (std::size_t a = 0; a < archives.size(); ++a) {
        auto const& [archive, members] = archives[a];
        auto const staging = archive.string() + ".members";
        std::filesystem::create_directories(staging);
        arguments.push_back(archive.string());
        outputs.push_back(archive);
        arguments.push_back(std::to_string(members.size()));
        for (std::size_t i = 0; i < members.size(); ++i) {
            auto const file = staging + "/" + std::to_string(i);
            test_support::writeFile(file, members[i].bytes.toStdString());
            arguments.push_back(members[i].name);
            arguments.push_back(file);
            inputs.push_back(file);
        }
    }
    std::vector<std::string> command{"/usr/bin/python3", "-c",
                                     "import sys, zipfile\n"
                                     "args = sys.argv[1:]\n"
                                     "while args:\n"
                                     "    z = zipfile.ZipFile(args[0], 'w', zipfile.ZIP_DEFLATED)\n"
                                     "    count = int(args[1])\n"
                                     "    for i in range(count):\n"
                                     "        z.write(args[3 + 2 * i], args[2 + 2 * i])\n"
                                     "    z.close()\n"
                                     "    args = args[2 + 2 * count:]\n"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    try {
        test_support::runSharedCommand({"effect-zips", command, inputs, outputs});
    } catch (std::exception const& error) {
        ADD_FAILURE() << error.what();
    }
    for (auto const& archive : archives)
        std::filesystem::remove_all(archive.path.string() + ".members");
}

inline void makeZip(std::filesystem::path const& archive, std::vector<Member> const& members)
{
    makeZips({{archive, members}});
}

inline QByteArray imageBytes(QImage const& image, char const* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

inline QImage filledImage(int width, int height, QColor const& color)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

// A description with every required key; extra pairs are appended as written (raw JSON values).
inline QByteArray effectJson(std::vector<std::pair<std::string, std::string>> const& extra = {},
                             std::string const& type = "\"object\"", std::string const& version = "\"2\"")
{
    std::string json = "{\"version\": " + version +
                       ", \"name\": \"Party hat\", \"author\": \"Jane\", \"subcategory\": \"Hats\", "
                       "\"time\": \"4.7.2021\", \"type\": " +
                       type;
    for (auto const& [key, value] : extra)
        json += ", \"" + key + "\": " + value;
    json += "}";
    return QByteArray::fromStdString(json);
}

// The members names of an archive in directory order, one per line, as python3's zipfile lists them.
inline std::string zipNames(std::filesystem::path const& archive)
{
    return python("import sys, zipfile\nprint('\\n'.join(zipfile.ZipFile(sys.argv[1]).namelist()))\n",
                  {archive.string()});
}

// One member of an archive, extracted by unzip.
inline std::string unzipMember(std::filesystem::path const& archive, std::string const& member)
{
    auto const result = test_support::runCommand({"unzip", "-p", archive.string(), member});
    EXPECT_EQ(result.status, 0) << result.output;
    return result.output;
}

} // namespace effects_test
