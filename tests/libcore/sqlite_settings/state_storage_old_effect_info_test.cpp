/*
 * Checks that effect records from older data are read back exactly, whether they lie in a bare
 * QDataStream, in an INI value of QSettings or in the basic_effect_info table. The Python codec
 * handles the stream form independently of Qt, so a mistake shared by the C++ reader and writer
 * still shows. For settings, variantForm() wraps such a stream as a QVariant and iniValue()
 * escapes it into text. Decoding settings needs the record type registered under its names, which
 * is process-wide state: the registration race is tested first, then the stream suite registers
 * once for its tests.
 */
#include "libcore/sqlite_settings/state_storage.h"

#include "tests/support/sqlite_cli.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"

#include <QBuffer>
#include <QByteArray>
#include <QCoreApplication>
#include <QDataStream>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QSettings>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

using core::StateStorage;
using OldEffectInfo = core::StateStorage::OldEffectInfo;
using test_support::runCommand;
using test_support::sqlite3Cli;

namespace fs = std::filesystem;

namespace {

// An encoder and decoder of the old stream form that knows nothing of Qt: qint32 big-endian, bool one byte,
// QString a byte length and UTF-16BE (0xFFFFFFFF for a null string), QByteArray a length and the bytes.
char const* const pythonCodec = R"PY(
import json, struct, sys

def i32(v): return struct.pack('>i', v)
def boolean(v): return struct.pack('>B', 1 if v else 0)
def text(s):
    if s is None: return b'\xff\xff\xff\xff'
    data = s.encode('utf-16-be')
    return struct.pack('>I', len(data)) + data
def blob(h):
    if h is None: return b'\xff\xff\xff\xff'
    data = bytes.fromhex(h)
    return struct.pack('>I', len(data)) + data

def encode(r):
    out = i32(r['version']) + i32(r['id']) + boolean(r['flag'])
    if r['version'] == 2:
        out += boolean(r['isGroup'])
    return out + text(r['name']) + text(r['authors']) + blob(r['thumbnail']) + text(r['path']) \
        + blob(r['initData']) + i32(r['category'])

def decode(data):
    pos = 0
    def take(n):
        nonlocal pos
        if pos + n > len(data): raise SystemExit('stream ends early at %d' % pos)
        part = data[pos:pos + n]
        pos += n
        return part
    def length(): return struct.unpack('>I', take(4))[0]
    def rd_i32(): return struct.unpack('>i', take(4))[0]
    def rd_bool():
        b = take(1)[0]
        if b > 1: raise SystemExit('bool byte %d' % b)
        return b == 1
    def rd_text():
        n = length()
        return None if n == 0xffffffff else take(n).decode('utf-16-be')
    def rd_blob():
        n = length()
        return None if n == 0xffffffff else take(n).hex()
    r = {'version': rd_i32(), 'id': rd_i32(), 'flag': rd_bool()}
    if r['version'] == 2: r['isGroup'] = rd_bool()
    r['name'] = rd_text(); r['authors'] = rd_text(); r['thumbnail'] = rd_blob(); r['path'] = rd_text()
    r['initData'] = rd_blob(); r['category'] = rd_i32(); r['rest'] = len(data) - pos
    return r

mode, source, target = sys.argv[1:4]
if mode == 'encode':
    with open(source, 'rb') as f: record = json.loads(f.read())
    with open(target, 'wb') as f: f.write(encode(record))
else:
    with open(source, 'rb') as f: record = decode(f.read())
    with open(target, 'w') as f: f.write(json.dumps(record, ensure_ascii=True))
)PY";

// Keeps null apart from empty on the way to Python: a null string becomes JSON null, then None,
// then the length 0xFFFFFFFF, while an empty one stays "" and gets length 0.
QJsonValue jsonText(QString const& text)
{
    return text.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
}

QJsonValue jsonBlob(QByteArray const& bytes)
{
    return bytes.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(QString::fromLatin1(bytes.toHex()));
}

// The keys are those the Python codec reads and writes. isGroup is present for version 1 as well,
// where the encoder ignores it, and subcategory has no key because the stream does not carry it.
QJsonObject toJson(int version, OldEffectInfo const& info)
{
    return QJsonObject{{"version", version},
                       {"id", info.id},
                       {"flag", info.flag},
                       {"isGroup", info.isGroup},
                       {"name", jsonText(info.name)},
                       {"authors", jsonText(info.authors)},
                       {"thumbnail", jsonBlob(info.thumbnail)},
                       {"path", jsonText(info.path)},
                       {"initData", jsonBlob(info.initData)},
                       {"category", info.category}};
}

// The parameter is the QDataStream version, not the record's own version number, which is the
// first four bytes of the result. The settings tests pass Qt_4_0, the form in which QSettings
// nests a variant's value.
QByteArray written(OldEffectInfo const& info, QDataStream::Version version = QDataStream::Qt_DefaultCompiledVersion)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(version);
    stream << info;
    return bytes;
}

// Every field but the subcategory, which the stream form does not carry; nullness of the texts too, since a null
// and an empty string have different encodings.
void expectSameRecord(OldEffectInfo const& actual, OldEffectInfo const& expected)
{
    EXPECT_EQ(actual.id, expected.id);
    EXPECT_EQ(actual.flag, expected.flag);
    EXPECT_EQ(actual.isGroup, expected.isGroup);
    EXPECT_EQ(actual.name, expected.name);
    EXPECT_EQ(actual.name.isNull(), expected.name.isNull());
    EXPECT_EQ(actual.authors, expected.authors);
    EXPECT_EQ(actual.authors.isNull(), expected.authors.isNull());
    EXPECT_EQ(actual.path, expected.path);
    EXPECT_EQ(actual.path.isNull(), expected.path.isNull());
    EXPECT_EQ(actual.thumbnail, expected.thumbnail);
    EXPECT_EQ(actual.initData, expected.initData);
    EXPECT_EQ(actual.category, expected.category);
}

OldEffectInfo sampleRecord()
{
    OldEffectInfo info;
    info.id = 42;
    info.flag = true;
    info.isGroup = true;
    // The last character lies outside the basic plane and takes two UTF-16 units, so the 11
    // characters make 12 units and a length of 24 bytes in the stream.
    info.name = QString::fromUtf8("Glitter \u2728 \U0001D11E");
    info.authors = QStringLiteral("Anna & Bo");
    // The length is given explicitly because the data contains a NUL, where the one-argument
    // constructor would stop and drop the last two bytes.
    info.thumbnail = QByteArray("\x89PNG\r\n\x1a\n\0\xff", 10);
    info.path = QStringLiteral("/Users/anna/Effects/a.vzv;/Users/anna/Effects/b.vzv");
    info.initData = QByteArray("\0\0\0\x02zz", 6);
    info.category = 12;
    info.subcategory = QStringLiteral("not streamed");
    return info;
}

// Defined first, so that it runs before anything else in this program has registered the type.
TEST(OldEffectInfoMetaType, ConcurrentFirstRegistrationsAgree)
{
    // Threads spin on this flag until all of them have been started, so their first registration
    // calls are likely to overlap instead of running one after another.
    std::atomic<bool> go{false};
    std::atomic<int> agreed{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([&] {
            while (!go.load())
                std::this_thread::yield();
            core::registerOldEffectInfoMetaType();
            // An unregistered name gives UnknownType, and two unregistered names would compare
            // equal, so the first condition is needed before the ids are compared.
            int const id = QMetaType::type("core::StateStorage::OldEffectInfo");
            if (id != QMetaType::UnknownType && QMetaType::type("core::video::effects::Info") == id)
                agreed.fetch_add(1);
        });
    }
    go.store(true);
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(agreed.load(), 8);
}

class OldEffectStreamTest : public ::testing::Test
{
protected:
    // Runs once before the first test of the suite; QSettings and QVariant can decode the record
    // by its name only after this.
    static void SetUpTestSuite() { core::registerOldEffectInfoMetaType(); }

    fs::path file(std::string const& name) const { return temp_.path() / name; }

    // With -c the script text is the program, so mode, source and target arrive as sys.argv[1] to
    // sys.argv[3]. A failed ASSERT leaves only this helper: the calling test goes on with whatever
    // the target file holds.
    void runPython(char const* mode, fs::path const& source, fs::path const& target) const
    {
        auto const result = runCommand({"/usr/bin/python3", "-c", pythonCodec, mode, source.string(), target.string()});
        ASSERT_EQ(result.status, 0) << result.output;
    }

    test_support::TempFolder temp_;
};

TEST_F(OldEffectStreamTest, ReadsStreamsOfAnIndependentEncoder)
{
    OldEffectInfo full = sampleRecord();

    // Written as a version 1 stream. Its authors and thumbnail are empty but not null, so both get
    // length 0 rather than 0xFFFFFFFF.
    OldEffectInfo older;
    older.id = 7;
    older.flag = false;
    older.isGroup = true; // not in a version 1 stream, so read as false
    older.name = QStringLiteral("Old");
    older.authors = QStringLiteral("");
    older.thumbnail = QByteArray("");
    older.path = QStringLiteral("/old/effect.vzv");
    older.initData = QByteArray("\x01", 1);
    older.category = 3;

    OldEffectInfo nulls;
    nulls.id = -5;
    nulls.category = -1;

    struct Case
    {
        char const* label;
        int version;
        OldEffectInfo info;
    } const cases[] = {{"version 2", 2, full}, {"version 1", 1, older}, {"null texts and bytes", 2, nulls}};

    for (auto const& c : cases) {
        SCOPED_TRACE(c.label);
        test_support::writeFile(file("record.json"),
                                QJsonDocument(toJson(c.version, c.info)).toJson(QJsonDocument::Compact).toStdString());
        runPython("encode", file("record.json"), file("record.bin"));
        QByteArray const bytes = QByteArray::fromStdString(test_support::fileBytes(file("record.bin")));

        OldEffectInfo read;
        // Both fields start with values that differ from a fresh record: a version 1 stream has to
        // clear isGroup, and subcategory, absent from the stream, has to survive the read.
        read.isGroup = true;
        read.subcategory = QStringLiteral("kept");
        QDataStream stream(bytes);
        stream >> read;
        EXPECT_EQ(stream.status(), QDataStream::Ok);
        EXPECT_TRUE(stream.atEnd());

        OldEffectInfo expected = c.info;
        if (c.version == 1)
            expected.isGroup = false;
        expectSameRecord(read, expected);
        EXPECT_EQ(read.subcategory, QStringLiteral("kept"));
    }
}

TEST_F(OldEffectStreamTest, WritesVersion2InTheOldOrder)
{
    // Mixes both kinds of absence: name and thumbnail are empty, authors, path and initData null.
    // The decoder returns "" for length 0 and None for 0xFFFFFFFF, so confusing the two breaks the
    // JSON comparison.
    OldEffectInfo nulls;
    nulls.id = 1;
    nulls.name = QStringLiteral("");
    nulls.thumbnail = QByteArray("");

    for (OldEffectInfo const& info : {sampleRecord(), nulls}) {
        SCOPED_TRACE(info.id);
        test_support::writeFile(file("written.bin"), written(info).toStdString());
        // The decoder exits with an error when the stream ends early or a bool byte is neither 0
        // nor 1, which fails inside runPython before the fields are compared.
        runPython("decode", file("written.bin"), file("written.json"));
        QJsonObject const decoded =
            QJsonDocument::fromJson(QByteArray::fromStdString(test_support::fileBytes(file("written.json")))).object();

        QJsonObject expected = toJson(2, info);
        expected.insert("rest", 0); // nothing after the category: the subcategory is not written
        EXPECT_EQ(decoded, expected) << QJsonDocument(decoded).toJson().toStdString();
    }
}

TEST_F(OldEffectStreamTest, RoundTripKeepsEveryStreamedField)
{
    OldEffectInfo const original = sampleRecord();
    QByteArray const bytes = written(original);

    OldEffectInfo read;
    read.subcategory = QStringLiteral("mine");
    QDataStream stream(bytes);
    stream >> read;
    EXPECT_EQ(stream.status(), QDataStream::Ok);
    expectSameRecord(read, original);
    EXPECT_EQ(read.subcategory, QStringLiteral("mine"));
}

TEST_F(OldEffectStreamTest, UnsupportedVersionFailsTheStreamAndReadsNothingMore)
{
    for (qint32 version : {0, 3, -1, 0x7fffffff}) {
        SCOPED_TRACE(version);
        QByteArray bytes = written(sampleRecord());
        // Opened ReadWrite on the existing array, the stream starts at offset 0 and replaces just
        // the four version bytes; the rest remains a version 2 record, so only the number can
        // cause the failure.
        QDataStream(&bytes, QIODevice::ReadWrite) << version;

        // A QBuffer of its own lets the test ask how far the reader went: position 4 means that
        // the version was read and nothing after it.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QDataStream stream(&buffer);
        OldEffectInfo read;
        read.id = 99;
        read.name = QStringLiteral("untouched");
        EXPECT_NO_THROW(stream >> read);
        EXPECT_EQ(stream.status(), QDataStream::ReadCorruptData);
        EXPECT_EQ(buffer.pos(), 4);
        EXPECT_EQ(read.id, 99);
        EXPECT_EQ(read.name, QStringLiteral("untouched"));
    }
}

TEST_F(OldEffectStreamTest, ShortStreamKeepsTheStatusQtSets)
{
    QByteArray const bytes = written(sampleRecord());
    // Version, id and both flags are 10 bytes; the name follows.
    struct Case
    {
        // For length 2 the version itself is cut off. Qt then yields 0, an unsupported number, yet
        // a stream keeps its first error, so the status must stay ReadPastEnd. Ten bytes hold
        // version, id and flags, hence id 42 and no name; one byte short of the end cuts only the
        // category.
        int length;
        int id;
        bool nameRead;
    } const cases[] = {{0, 0, false}, {2, 0, false}, {10, 42, false}, {bytes.size() - 1, 42, true}};
    for (auto const& c : cases) {
        SCOPED_TRACE(c.length);
        QDataStream stream(bytes.left(c.length));
        OldEffectInfo read;
        EXPECT_NO_THROW(stream >> read);
        EXPECT_EQ(stream.status(), QDataStream::ReadPastEnd);
        EXPECT_EQ(read.id, c.id);
        EXPECT_EQ(read.name == sampleRecord().name, c.nameRead);
    }
}

// What QSettings writes for a variant of a user type: the inner stream in Qt 4.0 form, the type marker 127 of
// Qt 4's user types, the type name with its terminating NUL, then the value's own stream form.
QByteArray variantForm(char const* typeName, QByteArray const& value)
{
    // A C string goes into the stream as a 32-bit length that counts the NUL, then the bytes. For
    // core::video::effects::Info, 26 characters, that is 4 bytes of marker, 4 of length and 27 of
    // name: 35 bytes before the value.
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_4_0);
    stream << quint32(127) << typeName;
    return bytes + value;
}

// An INI value as QSettings reads it back: every byte escaped, so no byte needs the writer's own rules.
std::string iniValue(QByteArray const& variant)
{
    std::string text = "@Variant(";
    // The byte must be unsigned: 0x89 as a signed char would print as ffffff89 and be cut off by
    // the buffer. As it is, it gives \x89, four characters and a terminator. The next character is
    // a backslash or the closing bracket, which ends the hex number.
    for (unsigned char byte : variant) {
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
        text += escaped;
    }
    return text + ")";
}

TEST_F(OldEffectStreamTest, RegistrationIsIdempotentAndKnowsBothNames)
{
    core::registerOldEffectInfoMetaType();
    core::registerOldEffectInfoMetaType();
    int const id = qMetaTypeId<OldEffectInfo>();
    EXPECT_EQ(QMetaType::type("core::StateStorage::OldEffectInfo"), id);
    EXPECT_EQ(QMetaType::type("core::video::effects::Info"), id);
    // Both names lead to one id, but the id has a single name: a variant saved now carries
    // core::StateStorage::OldEffectInfo, while the other name only matters on reading.
    EXPECT_STREQ(QMetaType::typeName(id), "core::StateStorage::OldEffectInfo");

    // The variant form used below matches what Qt itself writes for the primary name.
    QByteArray saved;
    {
        QDataStream stream(&saved, QIODevice::WriteOnly);
        stream.setVersion(QDataStream::Qt_4_0);
        QVariant::fromValue(sampleRecord()).save(stream);
    }
    EXPECT_EQ(saved.toHex(),
              variantForm("core::StateStorage::OldEffectInfo", written(sampleRecord(), QDataStream::Qt_4_0)).toHex());
}

TEST_F(OldEffectStreamTest, SettingsRoundTripUnderTheCurrentName)
{
    QString const ini = QString::fromStdString(file("current.ini").string());
    {
        // The inner scope ends the first QSettings, whose destructor writes pending changes to the
        // file, before the second one opens it.
        QSettings settings(ini, QSettings::IniFormat);
        settings.setValue(QStringLiteral("info"), QVariant::fromValue(sampleRecord()));
    }
    QSettings settings(ini, QSettings::IniFormat);
    QVariant const value = settings.value(QStringLiteral("info"));
    ASSERT_EQ(value.userType(), qMetaTypeId<OldEffectInfo>());
    expectSameRecord(value.value<OldEffectInfo>(), sampleRecord());
}

TEST_F(OldEffectStreamTest, SettingsOfOlderVersionsReadBackAsOldRecords)
{
    QByteArray const record = written(sampleRecord(), QDataStream::Qt_4_0);
    QByteArray future = record;
    QDataStream(&future, QIODevice::ReadWrite) << qint32(3);

    // An array as older versions kept their effects: the record of an unknown version comes first, so that the
    // one after it shows that nothing else is disturbed.
    std::string ini = "[vz]\n";
    // In the file a backslash separates key levels and array entries count from 1, so under [vz]
    // this line is index 0 of vz/video/effects/categories/Filters. The size line tells
    // beginReadArray how many entries there are.
    ini += "video\\effects\\categories\\Filters\\1\\info=";
    ini += iniValue(variantForm("core::video::effects::Info", future)) + "\n";
    ini += "video\\effects\\categories\\Filters\\2\\info=";
    ini += iniValue(variantForm("core::video::effects::Info", record)) + "\n";
    ini += "video\\effects\\categories\\Filters\\size=2\n";
    test_support::writeFile(file("old.ini"), ini);

    QSettings settings(QString::fromStdString(file("old.ini").string()), QSettings::IniFormat);
    ASSERT_EQ(settings.status(), QSettings::NoError);
    std::vector<QVariant> values;
    EXPECT_NO_THROW({
        int const size = settings.beginReadArray(QStringLiteral("vz/video/effects/categories/Filters"));
        for (int i = 0; i < size; ++i) {
            settings.setArrayIndex(i);
            values.push_back(settings.value(QStringLiteral("info")));
        }
        settings.endArray();
    });
    ASSERT_EQ(values.size(), 2u);

    // The unknown version gives an empty record: nothing of its contents is taken.
    ASSERT_EQ(values[0].userType(), qMetaTypeId<OldEffectInfo>());
    OldEffectInfo const empty = values[0].value<OldEffectInfo>();
    expectSameRecord(empty, OldEffectInfo());

    ASSERT_EQ(values[1].userType(), qMetaTypeId<OldEffectInfo>());
    expectSameRecord(values[1].value<OldEffectInfo>(), sampleRecord());
}

// The table older versions kept in the state database.
class OldEffectTableTest : public ::testing::Test
{
protected:
    fs::path file() const { return temp_.path() / "state_storage"; }
    QString path() const { return QString::fromStdString(file().string()); }

    test_support::TempFolder temp_;
};

// Builds SQLite's blob literal. An empty array gives X'', an empty blob, which is not the same as
// NULL.
std::string hexLiteral(QByteArray const& bytes)
{
    return "X'" + bytes.toHex().toStdString() + "'";
}

template <typename T> QByteArray streamed(T const& value)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << value;
    return bytes;
}

TEST_F(OldEffectTableTest, ReadsEveryColumnIntoItsField)
{
    // The group flag has no column of its own; it is the is_group entry of the map in
    // attached_fields. A map without that key, or no map at all, has to read as false.
    QVariantMap const group{{QStringLiteral("is_group"), true}, {QStringLiteral("other"), 5}};
    QVariantMap const plain{{QStringLiteral("other"), QStringLiteral("x")}};
    // The two blobs are stored differently: the thumbnail goes through streamed(), so a 4-byte
    // length precedes its 12 bytes and the column holds 16, while initData is put in raw as its 4
    // bytes.
    QByteArray const thumbnail("\x89PNG\r\n\0thumb", 12);
    QByteArray const initData("\x01\x02\xff\0", 4);

    sqlite3Cli(file(), "PRAGMA user_version = 1;"
                       "CREATE TABLE basic_effect_info(id INT PRIMARY KEY, name TEXT, path TEXT, authors TEXT, "
                       "category_id INT, subcategory TEXT, attached_fields BLOB, default_thumbnail BLOB, "
                       "init_data BLOB);"
                       "INSERT INTO basic_effect_info VALUES (7, 'Sparkle', '/fx/sparkle.vzv;/fx/b.vzv', 'Ann', 6, "
                       "'Speech Bubbles', " +
                           hexLiteral(streamed(group)) + ", " + hexLiteral(streamed(thumbnail)) + ", " +
                           hexLiteral(initData) +
                           ");"
                           "INSERT INTO basic_effect_info VALUES (8, 'Plain', '/fx/plain.vzv', NULL, 2, NULL, " +
                           hexLiteral(streamed(plain)) +
                           ", NULL, NULL);"
                           "INSERT INTO basic_effect_info VALUES (9, 'Bare', '/fx/bare.vzv', '', 0, '', NULL, "
                           "NULL, X'');");

    StateStorage storage(path());
    auto const query = storage.getOldEffects();
    std::vector<OldEffectInfo> rows;
    while (query->next())
        rows.push_back(query->value());
    ASSERT_EQ(rows.size(), 3u);

    EXPECT_EQ(rows[0].id, 7);
    EXPECT_FALSE(rows[0].flag);
    EXPECT_TRUE(rows[0].isGroup);
    EXPECT_EQ(rows[0].name, QStringLiteral("Sparkle"));
    EXPECT_EQ(rows[0].path, QStringLiteral("/fx/sparkle.vzv;/fx/b.vzv"));
    EXPECT_EQ(rows[0].authors, QStringLiteral("Ann"));
    EXPECT_EQ(rows[0].category, 6);
    EXPECT_EQ(rows[0].subcategory, QStringLiteral("Speech Bubbles"));
    EXPECT_EQ(rows[0].thumbnail.toHex(), thumbnail.toHex());
    EXPECT_EQ(rows[0].initData.toHex(), initData.toHex());

    // The row object is reused: nothing of the first row may survive into the next ones.
    for (auto const& row : {rows[1], rows[2]}) {
        // isEmpty accepts null and empty alike: row 8 holds NULL in the four columns checked this
        // way, row 9 a mix of '', NULL and X''.
        SCOPED_TRACE(row.id);
        EXPECT_FALSE(row.isGroup);
        EXPECT_FALSE(row.flag);
        EXPECT_TRUE(row.subcategory.isEmpty());
        EXPECT_TRUE(row.authors.isEmpty());
        EXPECT_TRUE(row.thumbnail.isEmpty());
        EXPECT_TRUE(row.initData.isEmpty());
    }
    EXPECT_EQ(rows[1].id, 8);
    EXPECT_EQ(rows[1].name, QStringLiteral("Plain"));
    EXPECT_EQ(rows[1].category, 2);
    EXPECT_EQ(rows[2].id, 9);
    EXPECT_EQ(rows[2].path, QStringLiteral("/fx/bare.vzv"));
}

TEST_F(OldEffectTableTest, MissingTableGivesNoRow)
{
    StateStorage storage(path());
    auto const query = storage.getOldEffects();
    // The query object exists even without the table and simply yields no row, also when asked
    // again, so a caller can loop over it on a fresh database without a check for the table.
    ASSERT_TRUE(query);
    EXPECT_FALSE(query->next());
    EXPECT_FALSE(query->next());
}

} // namespace

VZ_USE_TEST_MAIN(core_application);
