#pragma once

// The catalogue on the real state database file and the real effects folder of the test's temporary home (see
// tests/support/run-test.sh): effect packages and pack files are made by python3's zipfile, what the catalogue
// stored is read back with the sqlite3 tool and from the disk.

#include "libcore/misc/files.h"
#include "libcore/misc/storage_location.h"
#include "libcore/settings/types/effect_hash.h"
#include "libcore/sqlite_settings/state_storage.h"
#include "libcore/video/effects/explorer.h"
#include "tests/libcore/video/effects/package_fixtures.h"
#include "tests/support/sqlite_cli.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

// Failure messages show texts as texts.
inline void PrintTo(QString const& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace explorer_test {

using core::video::effects::EffectHash;
using core::video::effects::Explorer;

// The description of one vzv2 package; the JSON values are written as given (quoted by the helper).
struct Package
{
    std::string name;
    std::string subcategory;
    std::string category = {};
    std::string foreignId = {}; // empty: no "foreign_id"
    std::string salt = {};      // makes packages of the same description differ
};

inline std::string jsonString(std::string const& text)
{
    std::string quoted = "\"";
    for (char const c : text) {
        if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            quoted += escaped;
            continue;
        }
        if (c == '"' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

inline QByteArray description(Package const& package)
{
    std::string json = "{\"version\": \"2\", \"name\": " + jsonString(package.name) +
                       ", \"author\": \"Jane\", \"subcategory\": " + jsonString(package.subcategory) +
                       ", \"time\": \"4.7.2021\", \"type\": \"object\"";
    if (!package.category.empty())
        json += ", \"category\": " + jsonString(package.category);
    if (!package.foreignId.empty())
        json += ", \"foreign_id\": " + jsonString(package.foreignId);
    json += ", \"salt\": " + jsonString(package.salt) + "}";
    return QByteArray::fromStdString(json);
}

// The bytes of each package, all made by one run of python3.
inline std::vector<QByteArray> packageBytes(std::filesystem::path const& scratch, std::vector<Package> const& packages)
{
    static QByteArray const thumbnail = effects_test::imageBytes(effects_test::filledImage(8, 6, Qt::red), "PNG");
    std::vector<effects_test::Archive> archives;
    for (std::size_t i = 0; i < packages.size(); ++i)
        archives.push_back({scratch / ("package" + std::to_string(i) + ".vzv"),
                            {{"effect.json", description(packages[i])}, {"images/thumbnail/small.jpg", thumbnail}}});
    effects_test::makeZips(archives);
    std::vector<QByteArray> bytes;
    for (auto const& archive : archives) {
        bytes.push_back(QByteArray::fromStdString(test_support::fileBytes(archive.path)));
        std::filesystem::remove(archive.path);
    }
    return bytes;
}

inline QByteArray packageBytes(std::filesystem::path const& scratch, Package const& package)
{
    return packageBytes(scratch, std::vector<Package>{package}).front();
}

// A pack file: its description (raw JSON) and its members, made by one run of python3.
struct Pack
{
    std::filesystem::path path;
    std::string description;
    std::vector<effects_test::Member> effects; // members beside the description
};

inline void makePacks(std::vector<Pack> const& packs)
{
    std::vector<effects_test::Archive> archives;
    for (auto const& pack : packs) {
        std::filesystem::create_directories(pack.path.parent_path());
        effects_test::Archive archive{pack.path,
                                      {{"effect_pack_info.json", QByteArray::fromStdString(pack.description)}}};
        archive.members.insert(archive.members.end(), pack.effects.begin(), pack.effects.end());
        archives.push_back(archive);
    }
    effects_test::makeZips(archives);
}

inline QString qs(std::filesystem::path const& path)
{
    return QString::fromStdString(path.string());
}

inline std::filesystem::path fsPath(QString const& path)
{
    return std::filesystem::path(path.toStdString());
}

inline EffectHash hashOf(QByteArray const& bytes)
{
    return core::video::effects::calculateHash(bytes);
}

inline std::string hex(EffectHash const& hash)
{
    return hash.toHexString().left(8).toStdString();
}

// Every signal of the catalogue as one line, in the order emitted, whatever thread emitted it. The signals are
// queued to the test's thread and read there, so the recorder needs no lock of its own.
class Signals
{
public:
    explicit Signals(Explorer* explorer)
    {
        auto const record = [this](std::string const& line) { m_lines.push_back(line); };
        auto const queued = Qt::QueuedConnection;
        QObject* const context = &m_context;
        QObject::connect(
            explorer, &Explorer::unsupportedEffectAdding, context,
            [record](QString const& path) { record("unsupported " + path.toStdString()); }, queued);
        QObject::connect(
            explorer, &Explorer::effectAdded, context,
            [record](EffectHash const& hash) { record("added " + hex(hash)); }, queued);
        QObject::connect(
            explorer, &Explorer::effectDeleted, context,
            [record](EffectHash const& hash) { record("deleted " + hex(hash)); }, queued);
        QObject::connect(
            explorer, &Explorer::effectRenamed, context,
            [record](EffectHash const& hash, QString const& name) {
                record("renamed " + hex(hash) + " " + name.toStdString());
            },
            queued);
        QObject::connect(
            explorer, &Explorer::effectNotify, context,
            [record](EffectHash const& hash) { record("notify " + hex(hash)); }, queued);
        QObject::connect(
            explorer, &Explorer::effectPackChanged, context,
            [record](EffectHash const& hash, int pack) {
                record("packChanged " + hex(hash) + " " + std::to_string(pack));
            },
            queued);
        QObject::connect(
            explorer, &Explorer::effectWantsToAdd, context,
            [record](EffectHash const& hash) { record("toStack " + hex(hash)); }, queued);
        QObject::connect(
            explorer, &Explorer::showEffectNotification, context,
            [record](EffectHash const& hash) { record("showNotification " + hex(hash)); }, queued);
        QObject::connect(
            explorer, &Explorer::effectPackCreated, context,
            [record](int pack) { record("packCreated " + std::to_string(pack)); }, queued);
        QObject::connect(
            explorer, &Explorer::effectPackRenamed, context,
            [record](int pack, QString const& name) {
                record("packRenamed " + std::to_string(pack) + " " + name.toStdString());
            },
            queued);
        QObject::connect(
            explorer, &Explorer::effectPackDownloadableChanged, context,
            [record](int pack, bool on) {
                record("packDownloadable " + std::to_string(pack) + " " + (on ? "1" : "0"));
            },
            queued);
        QObject::connect(
            explorer, &Explorer::effectPackWebPageUrlChanged, context,
            [record](int pack, QString const& url) {
                record("packPage " + std::to_string(pack) + " " + url.toStdString());
            },
            queued);
        QObject::connect(
            explorer, &Explorer::effectPackRemoved, context,
            [record](int pack) { record("packRemoved " + std::to_string(pack)); }, queued);
    }

    // What reached the test's thread so far.
    std::vector<std::string> take()
    {
        QCoreApplication::sendPostedEvents(&m_context);
        std::vector<std::string> lines;
        lines.swap(m_lines);
        return lines;
    }

private:
    QObject m_context;
    std::vector<std::string> m_lines;
};

inline std::string stateFile()
{
    return core::misc::dataLocation().toStdString() + "/state_storage";
}

// What the sqlite3 tool reads from the state database, without the last line feed.
inline std::string stateSql(std::string const& statement)
{
    std::string result = test_support::sqlite3Cli(stateFile(), statement);
    while (!result.empty() && result.back() == '\n')
        result.pop_back();
    return result;
}

// Each test starts with an empty state database and effects folder, and ends with no catalogue.
class CatalogueTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        core::misc::removeFileOrDirectory(core::misc::effectFolder());
        core::misc::removeFileOrDirectory(core::misc::openCvCascadesFolder());
        ASSERT_TRUE(storage()->reset());
        std::filesystem::create_directories(scratch());
    }

    void TearDown() override
    {
        stop();
        std::filesystem::remove_all(scratch());
    }

    static core::StateStorage* storage() { return core::StateStorage::instance(); }

    // Starts the catalogue (its start-up work included) and records its signals from the first one on.
    Explorer* start()
    {
        Explorer::initialize([this](Explorer* explorer) { m_signals = std::make_unique<Signals>(explorer); });
        return Explorer::instance();
    }

    // Starts the catalogue and waits for the jobs its start-up queued; the signals of those jobs are dropped.
    Explorer* startSettled()
    {
        Explorer* const explorer = start();
        EXPECT_TRUE(explorer->waitForJobs(30000));
        m_signals->take();
        return explorer;
    }

    void stop()
    {
        m_signals.reset();
        try {
            Explorer::deinitialize();
        } catch (std::runtime_error const&) {
        }
    }

    // The jobs queued so far have run; then the signals since the last call.
    std::vector<std::string> settle()
    {
        EXPECT_TRUE(Explorer::instance()->waitForJobs(30000));
        return m_signals->take();
    }

    std::filesystem::path scratch() const
    {
        return std::filesystem::path(core::misc::dataLocation().toStdString()).parent_path() / "scratch";
    }

    static QString video() { return QDir::fromNativeSeparators(core::misc::videoEffectFolder()); }

    // Every file of the test's home outside the video effects folder and the state database: where an effect with a
    // hostile name would land if it escaped its folder.
    QStringList homeFiles() const
    {
        QStringList files;
        QDirIterator it(qs(scratch().parent_path()), QDir::Files | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QString const file = it.next();
            if (!file.startsWith(video()) && !file.contains("/state_storage"))
                files << file;
        }
        files.sort();
        return files;
    }
    static QString packFolder() { return QDir::fromNativeSeparators(core::misc::effectPackFolder()); }

    static void writeFile(QString const& path, QByteArray const& bytes)
    {
        std::filesystem::create_directories(fsPath(path).parent_path());
        test_support::writeFile(fsPath(path), bytes.toStdString());
    }

    static std::string sql(std::string const& statement) { return stateSql(statement); }

    static std::string storedPath(EffectHash const& hash)
    {
        return sql("SELECT path FROM effect_info_table WHERE hex(hash) = '" +
                   hash.toHexString().toUpper().toStdString() + "';");
    }

    static std::string storedRecord(EffectHash const& hash)
    {
        return sql("SELECT name, path, category_type, effect_pack_id FROM effect_info_table WHERE hex(hash) = '" +
                   hash.toHexString().toUpper().toStdString() + "';");
    }

    // The files of the video effects folder, relative to it, sorted.
    static QStringList videoFiles()
    {
        QStringList files;
        QDirIterator it(video(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << QDir(video()).relativeFilePath(it.next());
        files.sort();
        return files;
    }

    std::unique_ptr<Signals> m_signals;
};

} // namespace explorer_test
