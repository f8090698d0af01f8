#pragma once

// Title packages for the tests of this folder: written by the program's own packaging script from a description
// and entries the test gives, and the outside tools that check what the writer made.

#include "libcore/video/titles/records.h"

#include "tests/support/log_reader.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <string>
#include <utility>
#include <vector>

namespace title_package_fixtures {

using Entries = std::vector<std::pair<QString, QByteArray>>;

struct ProcessResult
{
    bool finished = false;
    int exitCode = -1;
    QByteArray output;
    QByteArray errors;
};

// Runs the program to its end (killed after timeoutMs), stdin fed from input.
ProcessResult runProgram(QString const& program, QStringList const& arguments, QByteArray const& input = {},
                         int timeoutMs = 30000);

// Writes a ".vzlt2" with "meta-info.json" holding meta exactly, then the entries in order, all stored, through
// resources/titles/make_title_package.py. False (with the script's output added to the test's failure) when the
// script fails.
bool writePackage(QString const& path, QByteArray const& meta, Entries const& entries);
// Runs a small Python program of the test with the arguments; false when it does not end well.
bool runPython(QString const& code, QStringList const& arguments);

QByteArray json(QJsonObject const& object);

// A description every reader accepts: "general.svg", fade-in-left, both blocks, subtitle shown.
QJsonObject validMeta();
QJsonObject validTitleBlock();

// An SVG of that default size; body goes inside the root element.
QByteArray svgOfSize(QString const& width, QString const& height, QString const& body = {});
// 800 by 100, left half red, right half blue, with the placeholders a title background uses in a third rectangle.
QByteArray placeholderSvg();
QByteArray redBlueSvg();

// All records' texts, one a line, for a failure message.
std::string allTexts(std::vector<test_support::LogRecord> const& records);
// The records whose text contains the part.
std::vector<test_support::LogRecord> recordsWith(std::vector<test_support::LogRecord> const& records,
                                                 std::string const& part);

} // namespace title_package_fixtures
