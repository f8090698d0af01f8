/*
 * Builds the inputs of the title package tests and runs the programs that check their results. A
 * test takes validMeta() or a changed copy of it, turns it into bytes with json(), and hands it to
 * writePackage() with pictures made by svgOfSize() and the functions based on it. writePackage()
 * puts these parts in a temporary folder and lets the Python packaging script make the archive, so
 * packages for the loader do not depend on the saver. runProgram() is the blocking way to outside
 * tools, and the log helpers at the end filter and print captured records.
 */
#include "tests/libcore/video/titles/package/title_package_fixtures.h"

#include "tests/support/shared_fixture.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <exception>
#include <filesystem>
#include <string>
#include <vector>

namespace title_package_fixtures {

ProcessResult runProgram(QString const& program, QStringList const& arguments, QByteArray const& input, int timeoutMs)
{
    ProcessResult result;
    QProcess process;
    process.start(program, arguments);
    // A program that cannot be started gives the default result: not finished, exit code -1 and no
    // output.
    if (!process.waitForStarted(10000))
        return result;
    if (!input.isEmpty())
        process.write(input);
    // Tells the program that its input has ended. One that reads to the end of standard input,
    // such as json.tool, would otherwise wait until the timeout.
    process.closeWriteChannel();
    result.finished = process.waitForFinished(timeoutMs);
    if (!result.finished) {
        process.kill();
        // Waits for the killed process to end, so that its exit status and remaining output can be
        // read below.
        process.waitForFinished(5000);
    }
    // exitCode() means nothing after a crash or kill, so -1 stands in and a check for 0 fails.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.output = process.readAllStandardOutput();
    result.errors = process.readAllStandardError();
    return result;
}

bool writePackage(QString const& path, QByteArray const& meta, Entries const& entries)
{
    // The folder and the parts in it are deleted on return, so the script must have run by then.
    QTemporaryDir parts;
    if (!parts.isValid())
        return false;
    std::vector<std::filesystem::path> inputs;
    // Notes the path as an input of the command and succeeds only if all bytes were written.
    auto const write = [&](QString const& name, QByteArray const& bytes) {
        QFile file(parts.filePath(name));
        inputs.push_back(parts.filePath(name).toStdString());
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
    if (!write(QStringLiteral("meta"), meta))
        return false;
    QString const script =
        qEnvironmentVariable("VZ_SOURCE_DIR") + QStringLiteral("/resources/titles/make_title_package.py");
    inputs.push_back(script.toStdString());
    std::vector<std::string> command{"/usr/bin/python3", script.toStdString(), path.toStdString(), "--meta",
                                     parts.filePath(QStringLiteral("meta")).toStdString()};
    int index = 0;
    for (auto const& [name, bytes] : entries) {
        // Parts are numbered and not called by their entry names: "frames/0001.svg" would need a
        // subfolder here, and two entries of one name would overwrite each other. The real name
        // goes to the script as an argument.
        QString const part = QStringLiteral("entry%1").arg(index++);
        if (!write(part, bytes))
            return false;
        command.insert(command.end(), {"--entry", name.toStdString(), parts.filePath(part).toStdString()});
    }
    // The script's run is made once per build tree for the same parts, and its package copied to `path`.
    try {
        test_support::runSharedCommand({"title-package", command, inputs, {path.toStdString()}});
    } catch (std::exception const& error) {
        // Turns the exception into a test failure with its message. The earlier returns of false
        // add none, so callers have to check the result.
        ADD_FAILURE() << error.what();
        return false;
    }
    return true;
}

bool runPython(QString const& code, QStringList const& arguments)
{
    ProcessResult const result =
        runProgram(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), code} + arguments);
    EXPECT_TRUE(result.finished && result.exitCode == 0) << result.errors.toStdString();
    return result.finished && result.exitCode == 0;
}

QByteArray json(QJsonObject const& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

QJsonObject validTitleBlock()
{
    return QJsonObject{
        {"rect-position", QJsonArray{0.05, 0.6, 0.4, 0.4}},
        {"text-color", "#FFFFFF"},
        {"text-opacity", 1},
        {"background-color", "#1E88E5"},
        {"background-opacity", 0.5},
        {"font-family", "Roboto"},
        {"font-style", "italic"},
        {"font-weight", "bold"},
        {"align", "left"},
        {"text", "Breaking news"},
    };
}

QJsonObject validMeta()
{
    // Starts as a copy of the title's block, so text colour, text opacity and font family are the
    // same in both.
    QJsonObject subtitle = validTitleBlock();
    subtitle["rect-position"] = QJsonArray{0.05, 0.95, 0.4, 0.3};
    subtitle["background-color"] = "#00ff00";
    subtitle["background-opacity"] = 0.7;
    subtitle["font-style"] = "normal";
    subtitle["font-weight"] = "light";
    subtitle["align"] = "center";
    subtitle["text"] = "From the studio";
    return QJsonObject{
        {"svg-file", "general.svg"},
        {"rect-position", QJsonArray{0.05, 0.9, 0.5, 0.15}},
        {"animation-type", "fade-in-left"},
        {"title", validTitleBlock()},
        {"show-subtitle", true},
        {"subtitle", subtitle},
        {"text-scrolling", "none"},
        {"auto-turn-off-after-sec", 7},
        {"name", "Blue"},
        {"animation-files", QJsonArray{}},
    };
}

// The sizes are strings, so a test can ask for "0.4". The three values are filled in by one call
// to arg(), which does not look for markers in inserted text; a body containing "100%" stays as it
// is.
QByteArray svgOfSize(QString const& width, QString const& height, QString const& body)
{
    return QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="%1" height="%2">%3</svg>
)")
        .arg(width, height, body)
        .toUtf8();
}

QByteArray redBlueSvg()
{
    return svgOfSize(QStringLiteral("800"), QStringLiteral("100"),
                     QStringLiteral(R"(<rect x="0" y="0" width="400" height="100" fill="#ff0000"/>)"
                                    R"(<rect x="400" y="0" width="400" height="100" fill="#0000ff"/>)"));
}

// The two halves match redBlueSvg(). The strip over the lowest ten rows has placeholders in braces
// for its colour and opacity.
QByteArray placeholderSvg()
{
    return svgOfSize(QStringLiteral("800"), QStringLiteral("100"),
                     QStringLiteral(R"(<rect x="0" y="0" width="400" height="100" fill="#ff0000"/>)"
                                    R"(<rect x="400" y="0" width="400" height="100" fill="#0000ff"/>)"
                                    R"(<rect x="0" y="90" width="800" height="10" fill="{title-background-color}")"
                                    R"( fill-opacity="{title-background-opacity}"/>)"));
}

std::string allTexts(std::vector<test_support::LogRecord> const& records)
{
    std::string text;
    for (auto const& record : records)
        text += record.level + " " + record.text + "\n";
    return text;
}

// Keeps the order of the records. No match gives an empty list, so tests can check for presence or
// for an exact number.
std::vector<test_support::LogRecord> recordsWith(std::vector<test_support::LogRecord> const& records,
                                                 std::string const& part)
{
    std::vector<test_support::LogRecord> found;
    for (auto const& record : records) {
        if (record.text.find(part) != std::string::npos)
            found.push_back(record);
    }
    return found;
}

} // namespace title_package_fixtures
