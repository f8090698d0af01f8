// The one-time imports run in a process of their own (Child.DISABLED_Import), as at a real start, on settings
// and effect files this test makes: the old "vz/" values are written through QSettings itself, old effect
// records in the stream form older versions wrote, under the type name they registered. What the import wrote
// is then read back from outside: the state database through the sqlite3 tool and the state database class, the
// settings file through QSettings, the group effect files through their reader, the log through its files.

#include "libcore/data/legacy_import/imports.h"
#include "libcore/feature/feature_manager.h"
#include "libcore/log/logger.h"
#include "libcore/misc/zip_writer.h"
#include "libcore/settings/types/effect_hash.h"
#include "libcore/settings/types/effect_info.h"
#include "libcore/sqlite_settings/state_storage.h"
#include "libcore/video/effects/group_effect_file.h"

#include "tests/support/child_process.h"
#include "tests/support/log_reader.h"
#include "tests/support/sqlite_cli.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using core::video::effects::EffectHash;
using test_support::TempFolder;

// An effect record as older versions streamed it, written here after the documented layout rather than with
// the program's own operators, so that the reading side is checked against an independent writer.
struct LegacyEffectInfo
{
    // Layout number that the stream operators below branch on: 2 carries isGroup, 1 lacks it, and
    // with another value just an opaque byte array follows. Tests set 3 or 7 here to get a record
    // the import cannot read.
    qint32 version = 2;
    qint32 id = 0;
    bool flag = false;
    bool isGroup = false;
    QString name;
    QString authors;
    QByteArray thumbnail;
    QString path;
    QByteArray initData;
    qint32 category = 0;
};

// The order of the writes is the format: QDataStream stores neither field names nor offsets, so a
// swapped or added field shifts all that follows. A version 1 record goes out as version, id,
// flag, name and so on, with isGroup left out rather than written as false.
QDataStream& operator<<(QDataStream& stream, LegacyEffectInfo const& info)
{
    stream << info.version;
    // For an unknown version the number is followed by one byte array, so id, path and the rest of
    // the struct are lost on purpose. What a test puts in those fields has no effect once the
    // version is changed.
    if (info.version != 1 && info.version != 2)
        return stream << QByteArray("a layout nobody knows");
    stream << info.id << info.flag;
    if (info.version == 2)
        stream << info.isGroup;
    return stream << info.name << info.authors << info.thumbnail << info.path << info.initData << info.category;
}

// Mirror of the writer. Qt needs both directions to register a type for streaming, even though the
// tests mainly write this type and leave the reading to the import.
QDataStream& operator>>(QDataStream& stream, LegacyEffectInfo& info)
{
    stream >> info.version;
    // The one byte array is consumed so that the stream ends where the record ends; the other
    // fields keep the values they had before the call.
    if (info.version != 1 && info.version != 2) {
        QByteArray rest;
        return stream >> rest;
    }
    stream >> info.id >> info.flag;
    // For version 1 isGroup is not touched and keeps its default of false, which is why an old
    // record without the field counts as a single effect.
    if (info.version == 2)
        stream >> info.isGroup;
    return stream >> info.name >> info.authors >> info.thumbnail >> info.path >> info.initData >> info.category;
}

} // namespace

// GoogleTest finds this through the namespace of its argument. QString lives in the global
// namespace, so the function has to stand outside the unnamed one, or failure messages would not
// use it.
inline void PrintTo(QString const& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

// The meta type under the name older versions registered their records with (what Q_DECLARE_METATYPE would
// do, with that name instead of the struct's).
template <> struct QMetaTypeId<LegacyEffectInfo>
{
    // Qt's primary template has 0 here; the 1 is what lets QVariant::fromValue and qMetaTypeId
    // accept the struct at compile time.
    enum
    {
        Defined = 1
    };
    // Registers on the first call and hands out the cached id afterwards. An id of 0 means not
    // registered yet. Two threads that both get past the check would register the same name and
    // receive the same id, so the acquire and release pair is enough without a lock.
    static int qt_metatype_id()
    {
        static QBasicAtomicInt id = Q_BASIC_ATOMIC_INITIALIZER(0);
        if (int const known = id.loadAcquire())
            return known;
        // The name given here is stored with each typed value in the settings file, so it decides
        // whether the import recognises the record. The dummy pointer must not be null: with null,
        // qRegisterMetaType first asks for the id of the type, which would call back into this
        // function without end.
        int const registered = qRegisterMetaType<LegacyEffectInfo>("core::video::effects::Info",
                                                                   reinterpret_cast<LegacyEffectInfo*>(quintptr(-1)));
        id.storeRelease(registered);
        return registered;
    }
};

namespace {

QString q(std::filesystem::path const& path)
{
    return QString::fromStdString(path.string());
}

// Writes the arrays one after another with no count in front, unlike streaming the list itself.
// Each one is preceded by its four byte length, so {"i1", "i2"} gives 6 + 6 = 12 bytes, and a
// reader has to go on until the data ends.
QByteArray streamOfArrays(QList<QByteArray> const& arrays)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    for (QByteArray const& array : arrays)
        stream << array;
    return bytes;
}

// PNG keeps each pixel exactly, alpha included, which is what allows the thumbnail to be compared
// for equality after the import.
QByteArray pngBytes(QImage const& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The pixel in the corner differs from the fill, so an image that came back mirrored, turned or
// replaced by a plain colour would not compare equal.
QImage smallImage(QRgb colour)
{
    QImage image(3, 2, QImage::Format_ARGB32);
    image.fill(colour);
    image.setPixel(0, 0, qRgba(1, 2, 3, 255));
    return image;
}

// One element of an old category array: either the one typed "info" value or the separate "info_" values.
struct OldRecord
{
    bool typedValue = false;
    // With separate values, version and flag are not written at all, because writeCategory has no
    // key for them. A test that needs a certain version must therefore use the typed form.
    LegacyEffectInfo info;
};

// The id is the number of the effect's record in the category arrays; it has a meaning only as
// long as such a record can be found.
struct OldStackElement
{
    int id;
    bool isEnabled;
    QByteArray data;
};

// Names the effect by the hash of its file's content instead of a number, so it no longer depends
// on the old records.
struct NewStackElement
{
    EffectHash hash;
    bool enabled;
    QByteArray config;
};

// A text that ends with a line break gives an empty last element; importLines drops it, since it
// matches no known line.
std::vector<std::string> linesOf(QString const& output)
{
    std::vector<std::string> lines;
    for (QString const& line : output.split(QLatin1Char('\n')))
        lines.push_back(line.toStdString());
    return lines;
}

// Compared as whole lines, so a changed word in the import's output makes the line vanish from the
// result instead of matching in part. The count line is missing here because its numbers vary.
std::vector<std::string> const importDebugLines = {
    "Start importing old effects",
    "Has no old effects to import. End importing",
    "Has got old effect info",
    "Start importing of favourite states",
    "Importing of favourite states has been finished",
    "Start importing effect stacks",
    "Effect stacks have been imported",
    "Importing of effect data from old architecture finished",
};

// The lines of the output that are the import's own debug lines (or its count line), in order.
std::vector<std::string> importLines(QString const& output)
{
    std::vector<std::string> found;
    for (std::string const& line : linesOf(output)) {
        bool const known = std::find(importDebugLines.begin(), importDebugLines.end(), line) != importDebugLines.end();
        // rfind with position 0 can match at the very start only, which makes it a test for the
        // prefix. Example: "Has imported to storage  7  /  8" is taken with its numbers, and the
        // test then compares those.
        if (known || line.rfind("Has imported to storage", 0) == 0)
            found.push_back(line);
    }
    return found;
}

// A data folder, a settings folder and a log folder of one simulated installation, the old effect files, and
// the runs of the import on them.
class Installation
{
public:
    // Creates the folders before anything is written below them. The settings path set here
    // belongs to the whole process, not to this object, so the installation that set it last is
    // the one that default-constructed settings use.
    Installation()
    {
        for (auto const& folder : {config(), data(), logs(), oldFiles()})
            std::filesystem::create_directories(folder);
        // Default-constructed settings of this process land where the child's do.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, q(config()));
    }

    std::filesystem::path config() const { return root_.path() / "config"; }
    std::filesystem::path data() const { return root_.path() / "data"; }
    std::filesystem::path logs() const { return root_.path() / "logs"; }
    std::filesystem::path oldFiles() const { return root_.path() / "old effects"; }
    std::filesystem::path database() const { return data() / "state_storage"; }
    // Follows the place QSettings picks for native user settings on Unix: the organization as a
    // folder and the application as a .conf file in it. Both names are read at call time, so main
    // must have set them before.
    std::filesystem::path settingsFile() const
    {
        return config() / QCoreApplication::organizationName().toStdString() /
               (QCoreApplication::applicationName().toStdString() + ".conf");
    }
    QString groupFolder() const { return q(data() / "effects" / "Video" / "Groups"); }

    // Without bytes the file is not created and just its path comes back, which is how the tests
    // name a missing effect. An empty byte array is still a value and would create an empty file.
    QString oldFile(char const* name, std::optional<QByteArray> const& bytes = std::nullopt) const
    {
        QString const path = q(oldFiles() / name);
        if (bytes)
            test_support::writeFile(oldFiles() / name, bytes->toStdString());
        return path;
    }

    // The import as at a start of the program; its standard output and error come back.
    QString runImport() const
    {
        QProcess process;
        // The environment is all that ties the child to this installation. XDG_CONFIG_HOME moves
        // its default settings to config(), VZ_IMPORT_CHILD keeps main from registering the test's
        // types, and VZ_IMPORT_LOG_DIR makes the child open its log in the folder that importLog
        // reads.
        test_support::startChild(process, "Import",
                                 {{"VEZMORA_DATA_HOME", q(data())},
                                  {"XDG_CONFIG_HOME", q(config())},
                                  {"VZ_IMPORT_CHILD", "1"},
                                  {"VZ_IMPORT_LOG_DIR", q(logs())}});
        // Waits at most 30 seconds. The output is read after that in either case, so a child that
        // hangs still leaves what it printed in the failure message.
        bool const finished = process.waitForFinished(30000);
        QString const output = QString::fromUtf8(process.readAll());
        EXPECT_TRUE(finished) << output.toStdString();
        EXPECT_EQ(process.exitCode(), 0) << output.toStdString();
        // The exit code alone is not enough: a filter that matches no test also ends with 0, but
        // GoogleTest then reports 0 tests passed.
        EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test."))) << output.toStdString();
        return output;
    }

    // Sets the path again because it is shared by the process and another installation may have
    // changed it since. The caller owns the object; its destructor writes what is pending, so
    // writers have to let it go out of scope before they start the child.
    std::unique_ptr<QSettings> settings() const
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, q(config()));
        return std::make_unique<QSettings>();
    }

    // Goes through the sqlite3 tool, so what the import stored is checked without the program's
    // own reading code. The tests rely on its plain format: rows split by line breaks, columns by
    // a bar.
    QString sql(QString const& statement) const { return test_support::sqliteQuery(q(database()), statement); }

    // Writes one array in the two shapes old versions used, mixed freely. QSettings counts
    // elements from 1 on disk, so records[0] lands under "<category>/1/", and endArray adds the
    // "size" key that a reader goes by.
    void writeCategory(QSettings& settings, QString const& category, std::vector<OldRecord> const& records) const
    {
        settings.beginWriteArray(QStringLiteral("vz/video/effects/categories/") + category);
        for (int i = 0; i < static_cast<int>(records.size()); ++i) {
            settings.setArrayIndex(i);
            LegacyEffectInfo const& info = records[i].info;
            if (records[i].typedValue) {
                // One value holds the whole record, streamed through the operator above. It can be
                // written only after main has registered the stream operators. The element is then
                // complete, and the separate keys are skipped so that the import meets one form
                // per element.
                settings.setValue("info", QVariant::fromValue(info));
                continue;
            }
            settings.setValue("info_id", info.id);
            settings.setValue("info_isGroup", info.isGroup);
            settings.setValue("info_path", info.path);
            settings.setValue("info_name", info.name);
            settings.setValue("info_authors", info.authors);
            settings.setValue("info_thumbnail", info.thumbnail);
            settings.setValue("info_initData", info.initData);
            settings.setValue("info_category", info.category);
        }
        settings.endArray();
    }

    // The old key is spelt "favorites" and the new one "favourites". The two spellings are two
    // different arrays, and a slip between them would make a test read the wrong one.
    static void writeOldFavourites(QSettings& settings, std::vector<int> const& ids)
    {
        settings.beginWriteArray("vz/effects/favorites/");
        for (int i = 0; i < static_cast<int>(ids.size()); ++i) {
            settings.setArrayIndex(i);
            settings.setValue("id", ids[i]);
        }
        settings.endArray();
    }

    // An array that does not exist has size 0 and gives an empty list. The fallback of -100 is an
    // id no test uses, so an element without an id shows up as a mismatch.
    static std::vector<int> oldFavourites(QSettings& settings)
    {
        std::vector<int> ids;
        int const size = settings.beginReadArray("vz/effects/favorites/");
        for (int i = 0; i < size; ++i) {
            settings.setArrayIndex(i);
            ids.push_back(settings.value("id", -100).toInt());
        }
        settings.endArray();
        return ids;
    }

    // Stores each hash as a typed value, which needs the hash type to be registered for streaming
    // first; main does that in the test process.
    static void writeNewFavourites(QSettings& settings, std::vector<EffectHash> const& hashes)
    {
        settings.beginWriteArray("vz/effects/favourites/");
        for (int i = 0; i < static_cast<int>(hashes.size()); ++i) {
            settings.setArrayIndex(i);
            settings.setValue("hash", QVariant::fromValue(hashes[i]));
        }
        settings.endArray();
    }

    static std::vector<QString> newFavourites(QSettings& settings)
    {
        std::vector<QString> hashes;
        int const size = settings.beginReadArray("vz/effects/favourites/");
        for (int i = 0; i < size; ++i) {
            settings.setArrayIndex(i);
            QVariant const value = settings.value("hash");
            // A value that is missing or of another type turns into a text that equals no hash.
            // Reading it straight away would give a default hash and hide the reason.
            hashes.push_back(value.canConvert<EffectHash>() ? value.value<EffectHash>().toHexString()
                                                            : QStringLiteral("<not a hash>"));
        }
        settings.endArray();
        return hashes;
    }

    // The same key is used both as a value and as a group: tests set it to "box" and write further
    // keys below it, which QSettings allows.
    static QString box(int n) { return QStringLiteral("vz/box_collection/box_%1").arg(n); }

    // Elements go to "box_N/effect_stack/1/id" and so on. The new stack lies deeper in the same
    // group, so both forms can exist for one box at a time.
    static void writeOldStack(QSettings& settings, int n, std::vector<OldStackElement> const& elements)
    {
        settings.beginWriteArray(box(n) + "/effect_stack");
        for (int i = 0; i < static_cast<int>(elements.size()); ++i) {
            settings.setArrayIndex(i);
            settings.setValue("id", elements[i].id);
            settings.setValue("isEnabled", elements[i].isEnabled);
            settings.setValue("data", elements[i].data);
        }
        settings.endArray();
    }

    // The order of the result is the order of the array, so a test also sees whether elements left
    // behind were moved up without gaps: two leftovers of four must come back as elements 1 and 2
    // with size 2.
    static std::vector<OldStackElement> oldStack(QSettings& settings, int n)
    {
        std::vector<OldStackElement> elements;
        int const size = settings.beginReadArray(box(n) + "/effect_stack");
        for (int i = 0; i < size; ++i) {
            settings.setArrayIndex(i);
            elements.push_back({settings.value("id", -100).toInt(), settings.value("isEnabled", false).toBool(),
                                settings.value("data").toByteArray()});
        }
        settings.endArray();
        return elements;
    }

    // "effect_insts" lies inside the group of the old stack. Removing all of "effect_stack" to
    // clear the old elements would take these with it, and the tests that expect both kinds in one
    // box would notice.
    static void writeNewStack(QSettings& settings, int n, std::vector<NewStackElement> const& elements)
    {
        settings.beginWriteArray(box(n) + "/effect_stack/effect_insts");
        for (int i = 0; i < static_cast<int>(elements.size()); ++i) {
            settings.setArrayIndex(i);
            settings.setValue("effect_hash", QVariant::fromValue(elements[i].hash));
            settings.setValue("enabled", elements[i].enabled);
            settings.setValue("effect_config", elements[i].config);
        }
        settings.endArray();
    }

    static std::vector<NewStackElement> newStack(QSettings& settings, int n)
    {
        std::vector<NewStackElement> elements;
        int const size = settings.beginReadArray(box(n) + "/effect_stack/effect_insts");
        for (int i = 0; i < size; ++i) {
            settings.setArrayIndex(i);
            elements.push_back({settings.value("effect_hash").value<EffectHash>(),
                                settings.value("enabled", false).toBool(),
                                settings.value("effect_config").toByteArray()});
        }
        settings.endArray();
        return elements;
    }

    // Reads the whole log folder, which all runs on one installation share, so the records of a
    // second run would appear after those of the first. Records of other modules are left out so
    // that tests can count exactly.
    std::vector<test_support::LogRecord> importLog() const
    {
        std::vector<test_support::LogRecord> records;
        for (auto const& record : test_support::readRecords(logs()))
            if (record.module == "data")
                records.push_back(record);
        return records;
    }

private:
    // Each path above lies below this folder, so two installations share no files.
    TempFolder root_;
};

} // namespace

namespace {

// Counterpart of the "effects_imported" flag, but kept in the settings file instead of the state
// database. There a bool is plain text, hence the different rules for the two flags in DoneFlags.
QString const cropFlagKey = QStringLiteral("vz/camera_explorer/crop_info_from75_imported");

// SQLite's hex() prints capital letters while toHex gives small ones; without toUpper the expected
// rows would differ from the query's result by case alone.
QString sqlHex(EffectHash const& hash)
{
    return QString::fromLatin1(hash.serialize().toHex().toUpper());
}

QString hex(EffectHash const& hash)
{
    return hash.toHexString();
}

// Needed by ElementsAre and EXPECT_EQ. It stands in the unnamed namespace like the struct, so the
// templates of GoogleTest find it by its arguments.
bool operator==(OldStackElement const& a, OldStackElement const& b)
{
    return a.id == b.id && a.isEnabled == b.isEnabled && a.data == b.data;
}

bool operator==(NewStackElement const& a, NewStackElement const& b)
{
    return a.hash == b.hash && a.enabled == b.enabled && a.config == b.config;
}

void PrintTo(OldStackElement const& e, std::ostream* os)
{
    *os << "{id " << e.id << ", " << e.isEnabled << ", " << e.data.toStdString() << "}";
}

void PrintTo(NewStackElement const& e, std::ostream* os)
{
    *os << "{" << e.hash.toHexString().toStdString() << ", " << e.enabled << ", " << e.config.toStdString() << "}";
}

// Gives a version 2 record of a single effect; callers change the rest. The author is derived from
// the name, so "Alpha" must come back with "Author of Alpha". The category is the record's own
// claim, which may contradict the array it is put in.
LegacyEffectInfo record(int id, QString const& path, QString const& name, int category = 0)
{
    LegacyEffectInfo info;
    info.id = id;
    info.path = path;
    info.name = name;
    info.authors = QStringLiteral("Author of ") + name;
    info.category = category;
    return info;
}

// A real effect package of the current format, an object whose subcategory is "Speech Bubbles".
QString writeBubblePackage(QString const& path)
{
    core::misc::ZipWriter zip(path);
    zip.addEntry(QStringLiteral("effect.json"),
                 QByteArray(R"({"version": "2", "name": "Bubble", "author": "Ann", "subcategory": "Speech Bubbles",)"
                            R"( "time": "1.2.2020", "type": "object"})"));
    zip.addEntry(QStringLiteral("images/thumbnail/large.jpg"), pngBytes(smallImage(qRgb(0, 0, 255))));
    zip.addEntry(QStringLiteral("images/main/bubble.png"), pngBytes(smallImage(qRgb(0, 255, 0))));
    // The archive has to be complete before the path is returned, because the caller hashes the
    // file right after and expects the import to arrive at the same hash.
    zip.closeZip();
    return path;
}

// Hidden files are listed too, so a leftover whose name starts with a dot would show. Sorting by
// name makes two listings comparable, and a folder that does not exist gives an empty list.
QStringList filesIn(QString const& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

int logCount(std::vector<test_support::LogRecord> const& records, std::string const& text)
{
    return static_cast<int>(test_support::countText(records, text));
}

// One installation with a bit of everything that older versions left behind, imported twice: once as at the
// first start of the new version, once more as at the next.
class FullImport : public ::testing::Test
{
protected:
    // Built once for the suite, so the child runs twice in total and not twice per test. The tests
    // look at the same installation in any order, so none of them may write to it.
    struct Shared
    {
        Installation in;
        QImage thumbnail = smallImage(qRgba(200, 10, 10, 128));
        // Hashes are kept for the files that exist. The missing effect and the second group member
        // have no content, hence no entry here.
        EffectHash alpha, border, bubble, plain, smile, member1, member3, unrelated;
        QString alphaPath, borderPath, bubblePath, plainPath, smilePath;
        QString firstOutput, secondOutput;
        std::string settingsAfterFirst, settingsAfterSecond;
        QString rowsAfterFirst, rowsAfterSecond;
        QStringList groupFilesAfterFirst, groupFilesAfterSecond;

        // Computed on request because the import itself creates the group file; during the setup,
        // before the first run, there is nothing to hash.
        EffectHash groupHash() const
        {
            return core::video::effects::calculateHash(in.groupFolder() + QStringLiteral("/My Group.vzv"));
        }
    };

    static void SetUpTestSuite()
    {
        s = new Shared;
        Installation& in = s->in;
        QByteArray const alphaBytes("the bytes of effect alpha");
        // Two files with the same bytes have the same hash although their paths differ. It is this
        // pair that makes two records end in one row.
        s->alphaPath = in.oldFile("a.vzv", alphaBytes);
        QString const alphaCopy = in.oldFile("a-copy.vzv", alphaBytes);
        s->borderPath = in.oldFile("border.vzv", QByteArray("border bytes"));
        s->bubblePath = writeBubblePackage(in.oldFile("bubble.vzv"));
        // Readable as a file, so it has a hash and can be stored, but it cannot be opened as an
        // effect package to look up a subcategory.
        s->plainPath = in.oldFile("plain.vzv", QByteArray("no effect package at all"));
        QString const missing = in.oldFile("missing.vzv");
        s->smilePath = in.oldFile("smile.vzv", QByteArray("smile bytes"));
        QString const member1 = in.oldFile("m1.vzv", QByteArray("member one"));
        // No bytes are given, so the middle member of the group does not exist. A gap in the
        // middle shows whether configurations stay with their members; a gap at the end would not.
        QString const member2 = in.oldFile("m2.vzv");
        QString const member3 = in.oldFile("m3.vzv", QByteArray("member three"));

        using core::video::effects::calculateHash;
        s->alpha = calculateHash(s->alphaPath);
        s->border = calculateHash(s->borderPath);
        s->bubble = calculateHash(s->bubblePath);
        s->plain = calculateHash(s->plainPath);
        s->smile = calculateHash(s->smilePath);
        s->member1 = calculateHash(member1);
        s->member3 = calculateHash(member3);
        // The argument is a byte array and not a path, so the hash stands for content that no old
        // record of the installation refers to.
        s->unrelated = calculateHash(QByteArray("an effect converted before"));

        {
            auto settings = in.settings();
            LegacyEffectInfo alpha = record(1, s->alphaPath, "Alpha");
            alpha.thumbnail = pngBytes(s->thumbnail);
            // Goes into the array in typed form, as the separate keys carry no version. With
            // version 3 the stream holds no path, so the import has nothing to work with.
            LegacyEffectInfo unsupported = record(9, s->alphaPath, "Unsupported");
            unsupported.version = 3;
            in.writeCategory(*settings, "Filters",
                             {{false, alpha}, {true, record(2, alphaCopy, "Alpha copy")}, {true, unsupported}});
            // The record claims category 6, but it lies in the Borders array. The expected row has
            // type 4, so the array decides and not the number in the record.
            in.writeCategory(*settings, "Borders", {{false, record(3, s->borderPath, "Frame", 6)}});
            in.writeCategory(*settings, "Objects",
                             {{true, record(4, s->bubblePath, "Bubble")}, {false, record(5, s->plainPath, "Plain")}});
            in.writeCategory(*settings, "Overlays", {{false, record(6, missing, "Missing")}});
            // Version 1 has no isGroup in its stream. A reader that expected one would take a byte
            // of the name for it, and the name and path would come out wrong.
            LegacyEffectInfo smile = record(7, s->smilePath, "Smile");
            smile.version = 1;
            in.writeCategory(*settings, "Emoticons", {{true, smile}});
            // A group keeps the paths of its members in one string, joined by semicolons. The
            // colon and the slash in the name test the file name: "My: Group/" must give "My
            // Group.vzv", while the row keeps the full name.
            LegacyEffectInfo group = record(8, member1 + ";" + member2 + ";" + member3, "My: Group/");
            group.isGroup = true;
            // One configuration per member, matched by position. After the second member is
            // dropped, "i1" has to stay with m1 and "i3" with m3, not "i2" with m3.
            group.initData = streamOfArrays({"i1", "i2", "i3"});
            group.thumbnail = pngBytes(smallImage(qRgb(9, 9, 9)));
            in.writeCategory(*settings, "Groups", {{false, group}});

            // Covers each outcome: 1 and 2 lead to the same content, 8 to the group, 6 to a record
            // whose file is missing, and 42 to no record at all. Three entries must move to the
            // new list and two must stay.
            Installation::writeOldFavourites(*settings, {1, 2, 6, 8, 42});

            settings->setValue(Installation::box(0), "box");
            // Two layers without any crop data to import. They are the 2 in the expected "0 / 2"
            // of the log, and they keep box 0 from counting as fully imported.
            settings->setValue(Installation::box(0) + "/pip/layerCount", 2u);
            Installation::writeOldStack(*settings, 0,
                                        {{1, true, "cfg-a"},
                                         {6, false, "cfg-missing"},
                                         {8, true, streamOfArrays({"s1", "s2", "s3"})},
                                         {42, true, "cfg-unknown"}});
            settings->setValue(Installation::box(1), "box");
            settings->setValue(Installation::box(1) + "/pip/layerCount", 0u);
            Installation::writeOldStack(*settings, 1, {{3, true, "x"}});
            // Old and new elements in one box, as left by an earlier conversion. The new ones must
            // not be replaced or added to, and the old one must not be cleared.
            Installation::writeNewStack(*settings, 1, {{s->unrelated, false, "kept"}});
            // The last of the 24 boxes, 0 to 23, that the crop import looks at. It has no layer
            // count, and still counts as found and fully imported.
            settings->setValue(Installation::box(23), "box");
            settings->setValue(Installation::box(24), "box");
            // The layers make a wrong limit visible: if box 24 were included, the log would speak
            // of 7 layers and 4 boxes instead of 2 and 3.
            settings->setValue(Installation::box(24) + "/pip/layerCount", 5u);
            settings->setValue(Installation::box(199), "box");
            // Boxes 199 and 200 sit on either side of the limit of the stack conversion, which is
            // a different one from that of the crop import.
            Installation::writeOldStack(*settings, 199, {{3, false, "b199"}});
            settings->setValue(Installation::box(200), "box");
            Installation::writeOldStack(*settings, 200, {{3, true, "b200"}});
            // Forces the file out before the first run and makes write errors visible in the
            // status; the child reads nothing but what is on disk.
            settings->sync();
            EXPECT_EQ(settings->status(), QSettings::NoError);
        }

        // Sorted by name so that the texts of the two runs can be compared directly. The pack id
        // is included, so an effect moved to another pack by the second run would be noticed as
        // well.
        QString const rows = QStringLiteral("SELECT name, category_type, path, hex(hash), effect_pack_id "
                                            "FROM effect_info_table ORDER BY name;");
        // The state after the first run has to be captured before the second starts, since both
        // work on the same files and the comparison needs both pictures.
        s->firstOutput = in.runImport();
        s->settingsAfterFirst = test_support::fileBytes(in.settingsFile());
        s->rowsAfterFirst = in.sql(rows);
        s->groupFilesAfterFirst = filesIn(in.groupFolder());

        s->secondOutput = in.runImport();
        s->settingsAfterSecond = test_support::fileBytes(in.settingsFile());
        s->rowsAfterSecond = in.sql(rows);
        s->groupFilesAfterSecond = filesIn(in.groupFolder());
    }

    static void TearDownTestSuite()
    {
        delete s;
        s = nullptr;
    }

    static Shared* s;
};

// A pointer rather than an object, because a static object would be built before main, when the
// application names that QSettings relies on are not set yet.
FullImport::Shared* FullImport::s = nullptr;

TEST_F(FullImport, OneRowPerEffectFileInTheCategoryOfItsArrayOrFile)
{
    QString const groupPath = s->in.groupFolder() + QStringLiteral("/My Group.vzv");
    // Stops here if the group file is missing or unreadable; otherwise the comparison below would
    // work with a hash that says nothing.
    ASSERT_FALSE(s->groupHash().isZero());
    QStringList rows;
    for (QString const& row : s->in
                                  .sql("SELECT name, category_type, path, hex(hash) FROM effect_info_table "
                                       "ORDER BY name;")
                                  .split('\n'))
        rows << row;
    // The copy of Alpha shares its row; the record without a readable file, the unsupported one and the
    // duplicate add none. Borders stays Borders whatever the record said; an object whose file says
    // "Speech Bubbles" moves there; one whose file is no effect stays an object.
    EXPECT_THAT(rows, ::testing::ElementsAre(QString("Alpha|0|%1|%2").arg(s->alphaPath, sqlHex(s->alpha)),
                                             QString("Bubble|11|%1|%2").arg(s->bubblePath, sqlHex(s->bubble)),
                                             QString("Frame|4|%1|%2").arg(s->borderPath, sqlHex(s->border)),
                                             QString("My: Group/|8|%1|%2").arg(groupPath, sqlHex(s->groupHash())),
                                             QString("Plain|6|%1|%2").arg(s->plainPath, sqlHex(s->plain)),
                                             QString("Smile|7|%1|%2").arg(s->smilePath, sqlHex(s->smile))));

    // Every row sits in the default pack of its category, and no category got two packs.
    EXPECT_EQ(s->in.sql("SELECT count(*) FROM effect_info_table e JOIN effect_pack_table p "
                        "ON p.id = e.effect_pack_id AND p.category = e.category_type;"),
              "6");
    // Counts the categories that own more than one pack. The join above would not show a second,
    // unused pack.
    EXPECT_EQ(s->in.sql("SELECT count(*) FROM (SELECT category FROM effect_pack_table GROUP BY category "
                        "HAVING count(*) > 1);"),
              "0");
    EXPECT_EQ(s->in.sql("SELECT name FROM effect_pack_table WHERE category = 11;"), "Speech Bubbles");
}

TEST_F(FullImport, ThumbnailAndDoneFlagAreStored)
{
    core::StateStorage storage(q(s->in.database()));
    core::video::effects::Info const alpha = storage.effectInfo(s->alpha, true);
    EXPECT_EQ(alpha.name, "Alpha");
    EXPECT_EQ(alpha.authors, "Author of Alpha");
    // QImage compares the format along with the pixels, so both sides are brought to the same one
    // first. What is checked is the picture, including its half transparent fill.
    EXPECT_EQ(alpha.defaultThumbnail.convertToFormat(QImage::Format_ARGB32),
              s->thumbnail.convertToFormat(QImage::Format_ARGB32));

    QVariant const flag = storage.getMetaSetting("effects_imported");
    // The type is checked as well as the value, because 1 and the text "true" also convert to
    // true, yet do not stop the next import, as DoneFlags shows.
    EXPECT_EQ(flag.userType(), QMetaType::Bool);
    EXPECT_TRUE(flag.toBool());
}

TEST_F(FullImport, FavouritesAreTranslatedAndUnreadableOnesStay)
{
    auto settings = s->in.settings();
    // Ids 1 and 2 name files of equal content: both resolve to the one row.
    EXPECT_THAT(Installation::newFavourites(*settings),
                ::testing::ElementsAre(hex(s->alpha), hex(s->alpha), hex(s->groupHash())));
    // Ids 6 and 42 were the third and the fifth entry. They must now be the first two of the old
    // array, with its size reduced to match.
    EXPECT_THAT(Installation::oldFavourites(*settings), ::testing::ElementsAre(6, 42));
}

TEST_F(FullImport, EffectStacksAreTranslatedAndUnreadableElementsStay)
{
    auto settings = s->in.settings();

    std::vector<NewStackElement> const box0 = Installation::newStack(*settings, 0);
    ASSERT_EQ(box0.size(), 2u);
    EXPECT_EQ(box0[0], (NewStackElement{s->alpha, true, "cfg-a"}));
    // Compared field by field, because the group's configuration is a newly written byte array
    // that has to be decoded before it says anything.
    EXPECT_EQ(box0[1].hash, s->groupHash());
    EXPECT_TRUE(box0[1].enabled);
    // The group lost its unreadable second member: its configurations are renumbered without the gap.
    EXPECT_THAT(core::video::effects::GroupEffectFile::deserializeConfigurations(box0[1].config),
                ::testing::ElementsAre(QByteArray("s1"), QByteArray("s3")));
    EXPECT_THAT(Installation::oldStack(*settings, 0), ::testing::ElementsAre(OldStackElement{6, false, "cfg-missing"},
                                                                             OldStackElement{42, true, "cfg-unknown"}));

    // A stack converted before is left as it is.
    EXPECT_THAT(Installation::newStack(*settings, 1),
                ::testing::ElementsAre(NewStackElement{s->unrelated, false, "kept"}));
    EXPECT_THAT(Installation::oldStack(*settings, 1), ::testing::ElementsAre(OldStackElement{3, true, "x"}));

    // The last box is converted, the ones after it are not looked at.
    EXPECT_THAT(Installation::newStack(*settings, 199),
                ::testing::ElementsAre(NewStackElement{s->border, false, "b199"}));
    // When each element of a stack has been converted, nothing of the old form remains, not even a
    // size that would announce elements.
    EXPECT_TRUE(Installation::oldStack(*settings, 199).empty());
    EXPECT_TRUE(Installation::newStack(*settings, 200).empty());
    EXPECT_THAT(Installation::oldStack(*settings, 200), ::testing::ElementsAre(OldStackElement{3, true, "b200"}));
}

TEST_F(FullImport, GroupFileHoldsTheReadableMembersWithTheirConfigurations)
{
    // Reserved characters leave the file name.
    EXPECT_THAT(s->groupFilesAfterFirst, ::testing::ElementsAre("My Group.vzv"));
    auto const members =
        core::video::effects::GroupEffectFile::extractFromEffectData(s->in.groupFolder() + "/My Group.vzv");
    // Stops the test before the members are indexed. Three here would mean that the missing file
    // was written into the group.
    ASSERT_EQ(members.size(), 2);
    EXPECT_EQ(members[0].hash, s->member1);
    EXPECT_EQ(members[0].config, "i1");
    EXPECT_EQ(members[1].hash, s->member3);
    EXPECT_EQ(members[1].config, "i3");
}

// The eight records are Alpha, its copy, Frame, Bubble, Plain, Missing, Smile and the group.
// Missing is the one that fails, hence 7 / 8, while the table has six rows because the copy shares
// one.
TEST_F(FullImport, DebugOutputCountsWhatWasImported)
{
    // Eight records were read (the unsupported one is no record), seven of them imported: the copy counts.
    EXPECT_THAT(importLines(s->firstOutput),
                ::testing::ElementsAre("Start importing old effects", "Has got old effect info",
                                       "Has imported to storage  7  /  8", "Start importing of favourite states",
                                       "Importing of favourite states has been finished",
                                       "Start importing effect stacks", "Effect stacks have been imported",
                                       "Importing of effect data from old architecture finished"))
        << s->firstOutput.toStdString();
    // Only the object whose file is no effect needed a word on the error stream.
    EXPECT_TRUE(s->firstOutput.contains(s->plainPath)) << s->firstOutput.toStdString();
    EXPECT_FALSE(s->firstOutput.contains(s->bubblePath));
    // The border file is no effect package either, but its category comes from the array, so there
    // is no reason to complain about it.
    EXPECT_FALSE(s->firstOutput.contains(s->borderPath));
}

TEST_F(FullImport, CropImportReportsTheFirst24BoxesOnceAndSetsItsFlag)
{
    auto const records = s->in.importLog();
    // The log folder holds the output of both runs. Three records in total therefore also prove
    // that the second run did not start the crop import again.
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].level, "INFO");
    EXPECT_EQ(records[0].text, "Started importing webcam crop info from Vezmora 7.5");
    EXPECT_EQ(records[1].level, "ERROR");
    EXPECT_EQ(records[1].text, "Not all playlists have been fully imported: 0 / 2");
    EXPECT_EQ(records[1].function, "importWebcamCropInfoForVideoBox");
    EXPECT_EQ(records[2].level, "INFO");
    // Boxes 0, 1 and 23 are found, box 24 (five layers) is not looked at.
    EXPECT_EQ(records[2].text, "Fully imported video boxes: 2 / 3");

    auto settings = s->in.settings();
    // Compared as text because the settings file has no type for a bool; a stored true is read
    // back as the string "true".
    EXPECT_EQ(settings->value(cropFlagKey).toString(), "true");
}

TEST_F(FullImport, SecondRunReadsAndWritesNothing)
{
    // Not even the opening line "Start importing old effects" may appear, so the flag has to be
    // checked before anything is announced or read.
    EXPECT_TRUE(importLines(s->secondOutput).empty()) << s->secondOutput.toStdString();
    EXPECT_EQ(s->settingsAfterSecond, s->settingsAfterFirst);
    EXPECT_EQ(s->rowsAfterSecond, s->rowsAfterFirst);
    EXPECT_EQ(s->groupFilesAfterSecond, s->groupFilesAfterFirst);
}

class ImportTest : public ::testing::Test
{
protected:
    // GoogleTest builds a new fixture object for each test, so each one starts with empty folders
    // and no settings, and nothing carries over.
    Installation in;
};

TEST_F(ImportTest, WithoutReadableRecordsNothingIsConvertedAndTheFlagStaysUnset)
{
    QString const file = in.oldFile("a.vzv", QByteArray("alpha"));
    {
        auto settings = in.settings();
        LegacyEffectInfo unsupported = record(1, file, "Unsupported");
        unsupported.version = 7;
        in.writeCategory(*settings, "Filters", {{true, unsupported}});
        // An element that holds something else than a record.
        settings->setValue("vz/video/effects/categories/Borders/1/info", "not a record");
        // Written by hand since writeCategory can only store records. No endArray runs for this
        // array, and without the size a reader would take it for empty and skip the element.
        settings->setValue("vz/video/effects/categories/Borders/size", 1);
        Installation::writeOldFavourites(*settings, {1});
        settings->setValue(Installation::box(0), "box");
        Installation::writeOldStack(*settings, 0, {{1, true, "c"}});
    }

    QString const output = in.runImport();
    EXPECT_THAT(importLines(output),
                ::testing::ElementsAre("Start importing old effects", "Has no old effects to import. End importing"));
    // An invalid value means that the flag was not stored at all, so the next start will look for
    // old effects again.
    EXPECT_FALSE(core::StateStorage(q(in.database())).getMetaSetting("effects_imported").isValid());
    EXPECT_EQ(in.sql("SELECT count(*) FROM effect_info_table;"), "0");

    auto settings = in.settings();
    EXPECT_THAT(Installation::oldFavourites(*settings), ::testing::ElementsAre(1));
    // The "size" key is what a written array leaves behind; its absence shows that no new list was
    // begun, which an empty result of newFavourites would not tell.
    EXPECT_FALSE(settings->contains("vz/effects/favourites/size"));
    EXPECT_THAT(Installation::oldStack(*settings, 0), ::testing::ElementsAre(OldStackElement{1, true, "c"}));
    EXPECT_TRUE(Installation::newStack(*settings, 0).empty());

    // The crop import does not depend on the effects import.
    EXPECT_EQ(logCount(in.importLog(), "Fully imported video boxes: 1 / 1"), 1);
    EXPECT_EQ(settings->value(cropFlagKey).toString(), "true");
}

struct FlagCase
{
    char const* name;
    QVariant effectsFlag; // what the state database holds before the start
    QVariant cropFlag;    // what the settings hold
    // The last two fields are the expected outcome: whether each import runs despite the flag it
    // finds.
    bool effectsRun;
    bool cropRuns;
};

// Without it GoogleTest would print the raw bytes of the struct next to a failed parameter.
void PrintTo(FlagCase const& c, std::ostream* os)
{
    *os << c.name;
}

// Joins the fixture with its own installation to the parameter, so each flag case runs on fresh
// folders.
class DoneFlags : public ImportTest, public ::testing::WithParamInterface<FlagCase>
{
};

// A flag counts only as a bool true; in the settings file, where a bool is kept as its text, that text.
TEST_P(DoneFlags, OnlyATrueFlagStopsAnImport)
{
    FlagCase const& c = GetParam();
    {
        // The block closes the state database before the child opens it, and the flag is in place
        // before the import checks it.
        core::StateStorage storage(q(in.database()));
        ASSERT_TRUE(storage.setMetaSetting("effects_imported", c.effectsFlag));
    }
    {
        auto settings = in.settings();
        // One importable effect, so the row count tells whether the import really ran and not just
        // what it printed.
        in.writeCategory(*settings, "Filters", {{false, record(1, in.oldFile("a.vzv", QByteArray("alpha")), "A")}});
        settings->setValue(cropFlagKey, c.cropFlag);
        settings->setValue(Installation::box(0), "box");
    }

    QString const output = in.runImport();
    EXPECT_EQ(output.contains("Start importing old effects"), c.effectsRun) << output.toStdString();
    EXPECT_EQ(in.sql("SELECT count(*) FROM effect_info_table;"), c.effectsRun ? "1" : "0");
    EXPECT_EQ(logCount(in.importLog(), "Fully imported video boxes: 1 / 1"), c.cropRuns ? 1 : 0);
}

// The cases differ in type as much as in value. The number 1 stops neither import. The text "true"
// stops the crop import, since a stored bool looks the same in the file, but not the effects
// import, whose database keeps the type. "yes" stops nothing. The names become part of the test
// names, so they hold letters only.
INSTANTIATE_TEST_SUITE_P(
    Imports, DoneFlags,
    ::testing::Values(FlagCase{"BothTrue", true, true, false, false}, FlagCase{"FalseAndOne", false, 1, true, true},
                      FlagCase{"OneAndText", 1, QStringLiteral("true"), true, false},
                      FlagCase{"TextAndYes", QStringLiteral("true"), QStringLiteral("yes"), true, true}),
    [](auto const& info) { return std::string(info.param.name); });

// The settings file is written back whole: values of a type this run did not know would come back as
// "@Invalid()". Here only the crop import writes, after the effects import had nothing to do.
TEST_F(ImportTest, TypedValuesSurviveWhenOnlyTheCropImportWrites)
{
    EffectHash const hash = core::video::effects::calculateHash(QByteArray("converted before"));
    QString const file = in.oldFile("a.vzv", QByteArray("alpha"));
    {
        core::StateStorage storage(q(in.database()));
        // With this flag the effects import does nothing, so any type the settings need must have
        // been registered regardless of whether that import has work to do.
        ASSERT_TRUE(storage.setMetaSetting("effects_imported", true));
    }
    {
        auto settings = in.settings();
        in.writeCategory(*settings, "Filters", {{true, record(1, file, "Alpha")}});
        Installation::writeNewFavourites(*settings, {hash});
        settings->setValue(Installation::box(0), "box");
        Installation::writeNewStack(*settings, 0, {{hash, true, "cfg"}});
    }

    in.runImport();
    // Shows that the crop import ran and so wrote its flag. Without that the file would be
    // untouched, and the check for "@Invalid()" would pass without testing anything.
    ASSERT_EQ(logCount(in.importLog(), "Fully imported video boxes: 1 / 1"), 1);

    EXPECT_EQ(test_support::fileBytes(in.settingsFile()).find("@Invalid()"), std::string::npos);
    auto settings = in.settings();
    EXPECT_THAT(Installation::newFavourites(*settings), ::testing::ElementsAre(hex(hash)));
    EXPECT_THAT(Installation::newStack(*settings, 0), ::testing::ElementsAre(NewStackElement{hash, true, "cfg"}));
    // The record is written back under the name this version registers it with; its content is what counts.
    QVariant const old = settings->value("vz/video/effects/categories/Filters/1/info");
    // Checked before the value is read: a failed conversion would give an empty record, and the
    // lines below would then report a wrong path instead of the wrong type.
    ASSERT_TRUE(old.canConvert<core::StateStorage::OldEffectInfo>()) << old.typeName();
    EXPECT_EQ(old.value<core::StateStorage::OldEffectInfo>().path, file);
    EXPECT_EQ(old.value<core::StateStorage::OldEffectInfo>().name, "Alpha");
}

// A group whose file cannot be written and an effect whose row exists already are not imported: what points to
// them stays in the old keys, in order, next to what was converted.
TEST_F(ImportTest, EntriesOfRecordsThatFailedStayInTheOldKeys)
{
    QString const stored = in.oldFile("stored.vzv", QByteArray("stored before"));
    QString const fresh = in.oldFile("fresh.vzv", QByteArray("fresh"));
    QString const member = in.oldFile("m.vzv", QByteArray("member"));
    EffectHash const freshHash = core::video::effects::calculateHash(fresh);
    {
        core::StateStorage storage(q(in.database()));
        core::video::effects::Info info;
        info.hash = core::video::effects::calculateHash(stored);
        info.path = stored;
        info.name = QStringLiteral("Stored");
        // The row must exist before the import starts, so that record 20 meets a hash that is
        // already taken.
        ASSERT_TRUE(storage.addEffect(info));
    }
    // A file where the group folder should be.
    std::filesystem::create_directories(in.data() / "effects" / "Video");
    // A plain file at this path keeps the folder from being created. The group's only member is
    // readable, so nothing but the writing of the group file can fail.
    test_support::writeFile(in.groupFolder().toStdString(), "in the way");
    {
        auto settings = in.settings();
        LegacyEffectInfo group = record(8, member, "Group");
        group.isGroup = true;
        group.initData = streamOfArrays({"i"});
        group.thumbnail = pngBytes(smallImage(qRgb(9, 9, 9)));
        in.writeCategory(*settings, "Groups", {{false, group}});
        in.writeCategory(*settings, "Filters",
                         {{false, record(20, stored, "Stored again")}, {false, record(21, fresh, "Fresh")}});
        // 8 fails for want of a folder and 20 because of its existing row; 21 alone goes through.
        // The failures come first, so the converted entry must move to the front of the new list.
        Installation::writeOldFavourites(*settings, {8, 20, 21});
        settings->setValue(Installation::box(3), "box");
        Installation::writeOldStack(*settings, 3, {{8, true, "g"}, {20, false, "s"}, {21, true, "f"}});
    }

    QString const output = in.runImport();
    EXPECT_THAT(importLines(output), ::testing::Contains("Has imported to storage  1  /  3"));
    // "Stored" and not "Stored again": the failed record must not have changed the row that was
    // there before.
    EXPECT_EQ(in.sql("SELECT name FROM effect_info_table ORDER BY name;"), "Fresh\nStored");
    EXPECT_TRUE(QFileInfo(in.groupFolder()).isFile());

    auto settings = in.settings();
    EXPECT_THAT(Installation::newFavourites(*settings), ::testing::ElementsAre(hex(freshHash)));
    EXPECT_THAT(Installation::oldFavourites(*settings), ::testing::ElementsAre(8, 20));
    EXPECT_THAT(Installation::newStack(*settings, 3), ::testing::ElementsAre(NewStackElement{freshHash, true, "f"}));
    EXPECT_THAT(Installation::oldStack(*settings, 3),
                ::testing::ElementsAre(OldStackElement{8, true, "g"}, OldStackElement{20, false, "s"}));
    // The flag is set although two of three records failed. They are not tried again at the next
    // start, which is why their entries must stay readable in the old keys.
    EXPECT_TRUE(core::StateStorage(q(in.database())).getMetaSetting("effects_imported").toBool());
}

TEST_F(ImportTest, FavouritesConvertedBeforeAreLeftAlone)
{
    EffectHash const earlier = core::video::effects::calculateHash(QByteArray("earlier"));
    {
        auto settings = in.settings();
        in.writeCategory(*settings, "Filters", {{false, record(21, in.oldFile("f.vzv", QByteArray("f")), "F")}});
        Installation::writeOldFavourites(*settings, {21});
        Installation::writeNewFavourites(*settings, {earlier});
    }

    in.runImport();
    // The effect itself is imported as usual; only the conversion of the favourites is held back
    // by the list that exists already.
    EXPECT_EQ(in.sql("SELECT count(*) FROM effect_info_table;"), "1");
    auto settings = in.settings();
    EXPECT_THAT(Installation::newFavourites(*settings), ::testing::ElementsAre(hex(earlier)));
    EXPECT_THAT(Installation::oldFavourites(*settings), ::testing::ElementsAre(21));
}

} // namespace

// The program's start as far as the imports go: the log is open, the application's settings names are set.
TEST(Child, DISABLED_Import)
{
    // Declared before the import call and kept to the end of the test, so the log stays open for
    // the whole import. It stays empty if no folder is given.
    std::optional<P7::Logger> logger;
    QString const logFolder = qEnvironmentVariable("VZ_IMPORT_LOG_DIR");
    if (!logFolder.isEmpty())
        logger.emplace(P7::Logger::Options{{"/P7.Dir", logFolder.toStdString()}});
    core::data_storing::import::performRequiredImports();
}

// Both the test process and the child it starts come through here; the environment variable tells
// them apart.
VZ_TEST_MAIN(imports_test)
{
    QCoreApplication application(argc, argv);
    // Must come before the first default-constructed QSettings. Both processes take the names from
    // the same source, so the file the test writes is the one the import opens.
    QCoreApplication::setOrganizationName(QString::fromStdWString(core::feature::manager()->companyNameSystem()));
    QCoreApplication::setApplicationName(core::feature::manager()->appNameForQApplication());
    // Only the test side writes and reads old records under their old name, and hashes before the import ran;
    // the import process must find its types unregistered, as at a real start.
    if (qEnvironmentVariableIsEmpty("VZ_IMPORT_CHILD")) {
        // Registers the stream operators under the old type name that the QMetaTypeId
        // specialisation supplies. Without them QSettings could not store the typed "info" values.
        qRegisterMetaTypeStreamOperators<LegacyEffectInfo>();
        // Lets the test read a record after the import process has written it back under its
        // current name.
        qRegisterMetaTypeStreamOperators<core::StateStorage::OldEffectInfo>("core::StateStorage::OldEffectInfo");
        core::video::effects::registerEffectHashMetaTypes();
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
