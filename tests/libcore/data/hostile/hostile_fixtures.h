#pragma once

// The shared pieces of the hostile-package tests: one engine root for the program, packages written by Python,
// the program's import chain, and looks at what the chain left on disk, in the store and on the live output.

#include "tests/support/engine_root.h"
#include "tests/support/log_reader.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

#include <map>
#include <string>
#include <vector>

namespace hostile_fixtures {

test_support::Root& root();

// The program's own folder for the test's packages; TMPDIR points into it (at tmpFolder()) from the first call on,
// so that the temporary files of the chain land where the test looks.
QString testFolder();
QString tmpFolder();
QString pathIn(QString const& name);

struct Entry
{
    QString name;
    QByteArray bytes;
    bool deflate = false;
    // Non-empty: the entry is a package of these entries, written by the same script in the same run.
    std::vector<Entry> nested = {};
};

// The archive as Python's zipfile writes it; truncate >= 0 keeps that many bytes of it.
void writePackage(QString const& path, std::vector<Entry> const& entries, int truncate = -1);
QByteArray fileBytes(QString const& path);
// The records of the reader's failure line for the path: "Unable to read the preset (project) file at path" and
// the path, with or without the reason after it.
std::size_t readerLines(std::vector<test_support::LogRecord> const& records, QString const& path, bool project);
// Only the records of the thread that logged the reader's failure line (all of them when there is none): the
// engine's own services (the sound driver reconnecting, say) log from their threads whenever they like.
std::vector<test_support::LogRecord> readersThreadOnly(std::vector<test_support::LogRecord> const& records,
                                                       QString const& path, bool project);
std::string loggedTexts(std::vector<test_support::LogRecord> const& records);
void writeFile(QString const& path, QByteArray const& bytes);

QByteArray pngBytes(QColor const& color, int side = 8);
// A real small JPEG whose frame header is rewritten to declare width x height (at most 65,535 each).
QByteArray jpegDeclaring(quint16 width, quint16 height);

// The steps the program's package import takes, in order, and how far the package got.
struct ChainResult
{
    bool read = false;        // loadPreset / loadProject
    bool mediaOpened = false; // MediaFilesExtractor::open (a package without media.json is fine)
    int invalidSources = 0;   // sources the validator reports, packed media counted as usable
    bool imported = false;    // importPreset / importProject
};
// Read, resolve, open the packed media, validate, import into the engine root's import manager. A package that
// cannot be read goes no further, as in the program.
ChainResult importPackage(QString const& path, bool project);

// Every path under the folders with its kind (find's %y: f, d, l, ...).
using Tree = std::map<std::string, char>;
Tree listTree(QStringList const& folders);
// The folders a run of the chain may write into: the export folders and the temporary effect folder.
QStringList exportFolders();
// Paths of after that were not in before, outside the allowed folders, or that are links anywhere.
QStringList unexpectedPaths(Tree const& before, Tree const& after, QStringList const& allowed);
// The folders watched for writes: HOME, TMPDIR and the test's root.
QStringList watchedFolders();

// sqlite3's dump of the settings store's database (under VEZMORA_DATA_HOME); empty when it cannot be read.
std::string storeDump();
// The live output as the engine composes it, once it shows a frame.
QImage liveFrame();
// The largest difference of one colour channel between two pictures of one size; 256 when the sizes differ.
int largestDifference(QImage const& a, QImage const& b);

// Leaves slot boxes "Scene 0".. up to count, the first live, each with one layer showing a picture of its colour.
void prepareScenes(std::vector<QColor> const& colours);
struct Scene
{
    int id;
    QString name;
    int layers;
    int objects;
    bool operator==(Scene const& other) const
    {
        return id == other.id && name == other.name && layers == other.layers && objects == other.objects;
    }
};
std::vector<Scene> scenes();

} // namespace hostile_fixtures
