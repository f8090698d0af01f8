#pragma once

// Packages for the reader's tests, written by the test folder's Python script from the layout the packages have,
// not by the program's own writer.

#include <QByteArray>
#include <QString>

#include <vector>

namespace reader_fixtures {

struct Entry
{
    QString name;
    QByteArray bytes;
    bool deflate = false;
    // Non-zero: a PNG whose header claims this size instead of the bytes.
    int hugePngSide = 0;
};

// Writes the entries, in order, into a ZIP archive at path; fails the test when the script fails. truncateTo > 0
// cuts the archive to that many bytes.
void writePackage(QString const& path, std::vector<Entry> const& entries, qint64 truncateTo = 0);

// A preset package holding only "preset.json" with the text.
void writePreset(QString const& path, QByteArray const& presetJson);

// The bytes of a picture of that size and colour, PNG unless another format is named.
QByteArray pngBytes(int width, int height, unsigned rgba, char const* format = "PNG");

QByteArray fileBytes(QString const& path);

// The files in the system's temporary folder, by name.
std::vector<QString> temporaryFiles();

} // namespace reader_fixtures
