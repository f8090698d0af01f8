/*
 * Checks the playlist file format from both sides: what the program writes is decoded by an
 * outside Python script, and what that script encodes is read by the program. Lists that own an
 * object in the settings store are turned into bytes, and those bytes are read as they are, edited
 * at known offsets, or flipped at random. A read must either replace items, common duration and
 * store rows together, or return an error text and change none of them. The damage tests share one
 * written file with known record offsets and a prepared list whose state, signals and store rows
 * are compared after a refusal. The last tests cover the serializer's own values and a round trip.
 */
#include "libcore/im/contact.h"
#include "libcore/video/player/playlist.h"
#include "libcore/video/player/playlist_serializer.h"
#include "libcore/video/source/info/blank_info.h"
#include "libcore/video/source/info/camera_info.h"
#include "libcore/video/source/info/crop_info.h"
#include "libcore/video/source/info/image_info.h"
#include "libcore/video/source/info/none_info.h"
#include "libcore/video/source/info/pdf_info.h"
#include "libcore/video/source/info/video_call_info.h"
#include "libcore/video/source/info/youtube_info.h"

#include "tests/libcore/video/player/playlist_test_support.h"
#include "tests/support/peak_memory.h"
#include "tests/support/sqlite_cli.h"
#include "tests/support/stored_values.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"

#include <QByteArray>
#include <QDataStream>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtEndian>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace info = core::video::source::info;
using core::video::player::PlayList;
using core::video::player::PlaylistItemDescription;
using core::video::player::PlayListSerializer;
using playlist_test::image;
using playlist_test::InfoPtr;
using Seconds = PlayList::Seconds;

namespace {

// The reading times below are budgets of the main build. AddressSanitizer checks every allocation and access of the
// million records read, which takes 2.5 to 4.5 times as long on the same machine (1.7 to 3 s against 0.7 s): there
// the budgets are five times as long.
#if defined(VZ_ASAN)
constexpr int kSlowdown = 5;
#else
constexpr int kSlowdown = 1;
#endif

// The outside decoder and encoder of the file layout.
class Codec
{
public:
    // Builds a path in this object's own temporary folder. The names passed in are fixed, so a
    // second decode() or encode() on the same codec writes over the files of the first.
    std::filesystem::path file(char const* name) const { return m_folder.path() / name; }

    // Hands the bytes to the script through a file and parses the JSON it prints. A non-zero exit
    // is recorded as a failure but does not end the test; output that is not JSON gives an empty
    // object, whose fields read as 0 or as an empty string.
    QJsonObject decode(QByteArray const& bytes) const
    {
        auto const path = file("decoded.mpl4");
        test_support::writeFile(path, bytes.toStdString());
        auto const result = test_support::runCommand({"python3", script(), "decode", path.string()});
        EXPECT_EQ(result.status, 0) << result.output;
        return QJsonDocument::fromJson(QByteArray::fromStdString(result.output)).object();
    }

    // The spec is JSON text with the version, the duration, the records and, if wanted, a count
    // that disagrees with them. A record is given by its fields or as raw hex, which holds
    // identifier, kind and body but not the length in front of them.
    QByteArray encode(std::string const& spec) const
    {
        auto const specPath = file("spec.json");
        auto const out = file("encoded.mpl4");
        test_support::writeFile(specPath, spec);
        auto const result = test_support::runCommand({"python3", script(), "encode", specPath.string(), out.string()});
        EXPECT_EQ(result.status, 0) << result.output;
        return QByteArray::fromStdString(test_support::fileBytes(out));
    }

private:
    // The Python script of both, named by the test entry.
    static std::string script() { return qEnvironmentVariable("VZ_MPL4_CODEC").toStdString(); }

    test_support::TempFolder m_folder;
};

// The stream stays at QDataStream's default big-endian order, which the expected hex strings and
// the edits by withWord() count on.
QByteArray written(PlayList const& list)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    list.serialize(stream);
    return bytes;
}

// Returns an empty string when the file was loaded, otherwise the reason it was refused. A loaded
// file replaces the items the list had; it does not add to them.
QString readInto(PlayList& list, QByteArray const& bytes)
{
    QDataStream stream(bytes);
    return list.deserialize(stream);
}

// Gives the list a store object at once, so that its items reach the store without a save and ID()
// names a row that itemArray() and load() can look up.
std::unique_ptr<PlayList> listInStore()
{
    auto list = std::make_unique<PlayList>();
    list->initIntoSettings();
    return list;
}

// Asks the store, not the list, for the row numbers of the saved items in their saved order.
// Reading a file makes new rows, so the numbers tell replaced items from kept ones even where the
// items look alike.
QStringList itemArray(PlayList const& list)
{
    return playlist_test::storeRows(QStringLiteral("SELECT id FROM object WHERE parent_id = %1 AND field_name = "
                                                   "'source_info_array' ORDER BY item_index;")
                                        .arg(list.ID()));
}

// Gives null when the descriptor is of another kind. The pointer is borrowed and stays valid only
// while a shared pointer, such as the one the list holds, keeps the descriptor alive.
template <class T> T* descriptorAs(InfoPtr const& descriptor)
{
    return qobject_cast<T*>(descriptor.data());
}

// ---- What the program writes, read from outside ----------------------------------------------------------------

TEST(PlayListFileWrite, TwoStillImagesOfTwelveSeconds)
{
    auto const list = listInStore();
    // Set before the push: the images come without a duration of their own and take the common one
    // as they are added, which is why both records must hold 12.
    list->setCommonDuration(Seconds(12));
    InfoPtr const cropped = image(QStringLiteral("/pictures/b.png"));
    cropped->cropInfo()->setCroppedRect(QRectF(0.25, 0, 0.5, 1));
    list->pushSources({image(QStringLiteral("/pictures/a.png")), cropped});

    QByteArray const bytes = written(*list);
    // Version byte 02, then the duration 0000000c (12) and the item count 00000002 in four bytes
    // each. These 9 bytes are the whole header, so the first record starts at offset 9.
    EXPECT_EQ(bytes.left(9).toHex(), QByteArray("020000000c00000002"));

    QJsonObject const file = Codec().decode(bytes);
    EXPECT_EQ(file["version"].toInt(), 2);
    EXPECT_EQ(file["duration"].toInt(), 12);
    EXPECT_EQ(file["count"].toInt(), 2);
    EXPECT_EQ(file["trailing"].toInt(), 0);
    QJsonArray const records = file["records"].toArray();
    ASSERT_EQ(records.size(), 2);
    struct Expected
    {
        int id;
        char const* path;
        char const* name;
        // Null when the record carries no crop, otherwise x, y, width and height in the order of
        // the QRectF.
        QJsonValue crop;
    };
    Expected const expected[] = {
        {0, "/pictures/a.png", "a", QJsonValue::Null},
        {1, "/pictures/b.png", "b", QJsonArray{0.25, 0.0, 0.5, 1.0}},
    };
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        QJsonObject const record = records[i].toObject();
        EXPECT_EQ(record["id"].toInt(), expected[i].id);
        EXPECT_EQ(record["type"].toInt(), 3);
        EXPECT_EQ(record["file"].toString(), QString::fromLatin1(expected[i].path));
        EXPECT_EQ(record["name"].toString(), QString::fromLatin1(expected[i].name));
        EXPECT_EQ(record["duration"].toInt(), 12);
        EXPECT_EQ(record["crop"], expected[i].crop);
        EXPECT_EQ(record["rest"].toString(), QString()) << "bytes the decoder did not expect";
    }
}

TEST(PlayListFileWrite, BlankAndCameraBodies)
{
    auto const list = listInStore();
    auto* blank = new info::BlankInfo(QColor(12, 34, 56));
    // A duration other than 0 survives the push. The shared pointer made on the next line takes
    // the blank over; the plain pointer stays usable because the list keeps the item.
    blank->setDuration(std::chrono::seconds(7));
    list->pushSources({InfoPtr(blank), InfoPtr(new info::CameraInfo(QStringLiteral("A")))});
    // Pushed with duration 0, the camera took the common duration; the documented body has 0.
    descriptorAs<info::DurationInfo>(list->item(1))->setDuration(std::chrono::seconds(0));

    QByteArray const bytes = written(*list);
    QJsonObject const file = Codec().decode(bytes);
    QJsonArray const records = file["records"].toArray();
    ASSERT_EQ(records.size(), 2);
    QJsonObject const blankRecord = records[0].toObject();
    EXPECT_EQ(blankRecord["type"].toInt(), 1);
    // A QColor is streamed as its model, 1 for RGB, then alpha, red, green, blue and padding in 16
    // bits each. An 8-bit channel is widened by 257, so 255 becomes 65535 and 12 becomes 3084.
    EXPECT_EQ(blankRecord["color"], (QJsonArray{1, 65535, 12 * 257, 34 * 257, 56 * 257, 0}));
    EXPECT_EQ(blankRecord["duration"].toInt(), 7);
    EXPECT_EQ(blankRecord["name"].toString(), blank->name());
    EXPECT_EQ(blankRecord["rest"].toString(), QString());

    QJsonObject const cameraRecord = records[1].toObject();
    EXPECT_EQ(cameraRecord["type"].toInt(), 2);
    EXPECT_EQ(cameraRecord["name"].toString(), QStringLiteral("A"));
    EXPECT_EQ(cameraRecord["crop"], QJsonValue(QJsonValue::Null));
    // Item identifier and kind, then the 15 bytes of a camera "A" with duration 0 and no crop.
    EXPECT_EQ(cameraRecord["length"].toInt(), 8 + 15);
    // In order: identifier 1, kind 2, eight zero bytes for the duration, the name's length of 2
    // bytes, 0041 for the letter in UTF-16, and a last 00 for the absent crop. That is 4 + 4 + 8 +
    // 4 + 2 + 1 = 23 bytes, the length checked above.
    EXPECT_TRUE(bytes.toHex().endsWith("00000001000000020000000000000000000000020041"
                                       "00"));
}

TEST(PlayListFileWrite, ItemsWithoutStreamFormAreLeftOutOfTheCount)
{
    auto const list = listInStore();
    auto const contact = std::make_shared<core::im::Contact>(3, QStringLiteral("Ann"));
    list->pushSources({image(QStringLiteral("/a.png")), InfoPtr(new info::NoneInfo()),
                       InfoPtr(new info::VideoCallInfo(contact)), image(QStringLiteral("/b.png"))});
    // The items hold the identifiers 0 to 3. Item 1 is not written and item 2, the call, is
    // skipped on reading, so 0 and 3 come back: the gap is kept, not closed up.
    ASSERT_EQ(list->count(), 4);
    QJsonObject const file = Codec().decode(written(*list));
    // The call has a stream form (that cannot be read back); the none kind has none.
    EXPECT_EQ(file["count"].toInt(), 3);
    EXPECT_EQ(file["trailing"].toInt(), 0);

    auto const back = listInStore();
    EXPECT_EQ(readInto(*back, written(*list)), QString());
    EXPECT_EQ(back->orderedIdentifiers(), (std::vector<int>{0, 3}));
}

// ---- What an outside encoder writes, read by the program -------------------------------------------------------

std::string outsideFile(int version, int duration)
{
    // Identifiers 5, 7, 9, 8 and 2, out of order so that sorting or renumbering would be noticed.
    // The raw records spell out identifier and kind by hand: 7 with kind 15 and four bytes of
    // body, 8 with kind 0 and no body.
    return R"({"version": )" + std::to_string(version) + R"(, "duration": )" + std::to_string(duration) +
           R"(, "records": [
        {"id": 5, "type": 1, "color": [1, 65535, 65535, 0, 0, 0], "duration": 4, "name": "Red"},
        {"raw": "000000070000000f00000000"},
        {"id": 9, "type": 3, "file": "/p/sea.png", "duration": 6, "name": "Sea", "crop": [0.5, 0.25, 0.5, 0.5]},
        {"raw": "0000000800000000"},
        {"id": 2, "type": 2, "duration": 0, "name": "FaceTime", "crop": null}
    ]})";
}

TEST(PlayListFileRead, FilesOfBothVersionsFromAnOutsideEncoder)
{
    // Both versions are encoded from the same records and must load as the same list.
    for (int const version : {1, 2}) {
        SCOPED_TRACE(version);
        Codec const codec;
        auto const list = listInStore();
        // An item that is already there shows that reading replaces the list: it has to go with
        // one itemDeleted signal, and its row has to leave the stored array.
        list->pushSource(image(QStringLiteral("/old.png")));
        QStringList const oldArray = itemArray(*list);
        QSignalSpy deleted(list.get(), &PlayList::itemDeleted);

        EXPECT_EQ(readInto(*list, codec.encode(outsideFile(version, 21))), QString());
        EXPECT_EQ(deleted.count(), 1);
        EXPECT_EQ(list->commonDuration(), Seconds(21));
        // The web page (a kind without a body form) and the kind 0 are skipped; the rest keep their identifiers.
        ASSERT_EQ(list->orderedIdentifiers(), (std::vector<int>{5, 9, 2}));

        auto* blank = descriptorAs<info::BlankInfo>(list->item(5));
        ASSERT_NE(blank, nullptr);
        EXPECT_EQ(blank->color(), QColor(255, 0, 0));
        EXPECT_EQ(blank->name(), QStringLiteral("Red"));
        EXPECT_EQ(blank->duration(), std::chrono::seconds(4));

        auto* sea = descriptorAs<info::ImageInfo>(list->item(9));
        ASSERT_NE(sea, nullptr);
        EXPECT_EQ(sea->file(), QStringLiteral("/p/sea.png"));
        EXPECT_EQ(sea->name(), QStringLiteral("Sea"));
        EXPECT_EQ(sea->duration(), std::chrono::seconds(6));
        EXPECT_EQ(sea->cropInfo()->croppedRect(), QRectF(0.5, 0.25, 0.5, 0.5));

        auto* camera = descriptorAs<info::CameraInfo>(list->item(2));
        ASSERT_NE(camera, nullptr);
        EXPECT_EQ(camera->name(), QStringLiteral("FaceTime"));
        // The camera's record holds 0, so it takes the common duration of the same file, 21, and
        // not the 30 a new list starts with. The blank and the image keep their own 4 and 6.
        EXPECT_EQ(camera->duration(), std::chrono::seconds(21));

        // The items read are in the store in place of the old one.
        QStringList const array = itemArray(*list);
        EXPECT_EQ(array.size(), 3);
        EXPECT_FALSE(array.contains(oldArray.first()));
        // A second list, loaded from the same store object, shows that order and duration were
        // stored and not only held in memory.
        auto const reloaded = std::make_unique<PlayList>();
        reloaded->load(list->ID());
        EXPECT_EQ(reloaded->orderedIdentifiers(), (std::vector<int>{5, 9, 2}));
        EXPECT_EQ(reloaded->commonDuration(), Seconds(21));
    }
}

TEST(PlayListFileRead, CommonDurationZeroReadsAsThirty)
{
    auto const list = listInStore();
    // 9 is neither the file's value nor the default, so the 30 checked below can only come from
    // the read.
    list->setCommonDuration(Seconds(9));
    EXPECT_EQ(readInto(*list, Codec().encode(R"({"version": 2, "duration": 0, "records": []})")), QString());
    EXPECT_EQ(list->commonDuration(), Seconds(30));
    EXPECT_TRUE(list->empty());
}

TEST(PlayListFileRead, EmptyFileEmptiesTheStoredList)
{
    // A file with no records is valid, unlike one with no bytes: it takes both items out of the
    // list and out of the stored array.
    auto const list = listInStore();
    list->pushSources({image(QStringLiteral("/a.png")), image(QStringLiteral("/b.png"))});
    EXPECT_EQ(readInto(*list, Codec().encode(R"({"version": 2, "duration": 30, "records": []})")), QString());
    EXPECT_TRUE(list->empty());
    EXPECT_TRUE(itemArray(*list).isEmpty());
}

TEST(PlayListFileRead, RefusedFilesLeaveTheListAsItWas)
{
    Codec const codec;
    auto const source = listInStore();
    source->pushSources({image(QStringLiteral("/x.png")), image(QStringLiteral("/y.png"))});
    QByteArray const good = written(*source);
    ASSERT_GT(good.size(), 30);
    QByteArray wrongVersion = good;

    struct Case
    {
        char const* label;
        QByteArray bytes;
        char const* errorPart;
    };
    // The header has 9 bytes, so a cut at 7 leaves two of the four count bytes, one at 11 leaves
    // two bytes of the first record's length, and one at 20 leaves seven bytes of its contents.
    // The raw image record ends after three of the four bytes of its path length. The version is a
    // signed byte, hence -1 for 0xff.
    std::vector<Case> cases{
        {"empty file", QByteArray(), "cut short"},
        {"version byte only", good.left(1), "cut short"},
        {"header cut in the count", good.left(7), "cut short"},
        {"cut in the first record's length", good.left(11), "cut short"},
        {"cut in the first record", good.left(20), "cut short"},
        {"cut in the last record", good.left(good.size() - 1), "cut short"},
        {"count larger than the records",
         codec.encode(R"({"version": 2, "duration": 5, "count": 2, "records": [)"
                      R"({"id": 1, "type": 2, "duration": 0, "name": "C", "crop": null}]})"),
         "cut short"},
        {"image record cut inside its path",
         codec.encode(R"({"version": 2, "duration": 5, "records": [)"
                      R"({"raw": "0000000a00000003000000"}]})"),
         "cut short"},
        {"version 3", codec.encode(R"({"version": 3, "duration": 5, "records": []})"), "version 3"},
        {"version 0", codec.encode(R"({"version": 0, "duration": 5, "records": []})"), "version 0"},
        {"version byte 0xff", wrongVersion.replace(0, 1, QByteArray(1, char(0xff))), "version -1"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.label);
        auto const list = listInStore();
        list->setCommonDuration(Seconds(20));
        list->pushSources({image(QStringLiteral("/kept1.png")), image(QStringLiteral("/kept2.png"), 3)});
        // Leaves item 1 alone. The files cut from the good one start with item 0, so a list partly
        // filled from them could not pass for the kept one.
        list->deleteItem(0);
        QStringList const array = itemArray(*list);
        // Connected after the list is prepared, so that the spies count only what the read does.
        // Counts are never negative, so a sum of 0 means that none of the three signals was sent.
        QSignalSpy deleting(list.get(), &PlayList::itemDeleting);
        QSignalSpy added(list.get(), &PlayList::itemAdded);
        QSignalSpy duration(list.get(), &PlayList::commonDurationChanged);

        QString const error = readInto(*list, c.bytes);
        EXPECT_TRUE(error.contains(QString::fromLatin1(c.errorPart))) << error.toStdString();
        EXPECT_EQ(list->orderedIdentifiers(), (std::vector<int>{1}));
        EXPECT_EQ(descriptorAs<info::ImageInfo>(list->item(1))->file(), QStringLiteral("/kept2.png"));
        EXPECT_EQ(descriptorAs<info::ImageInfo>(list->item(1))->duration(), std::chrono::seconds(3));
        EXPECT_EQ(list->commonDuration(), Seconds(20));
        EXPECT_EQ(itemArray(*list), array);
        EXPECT_EQ(deleting.count() + added.count() + duration.count(), 0);
    }
}

// ---- Damaged files, made from what the program writes ------------------------------------------------------------

QString const kRefused = QStringLiteral("The playlist file is cut short or unreadable.");

// Every object and every value of the settings store, as the sqlite3 tool prints them.
QString wholeStore()
{
    // hex() makes text of the stored bytes, and both queries are sorted by id, so two calls give
    // the same string as long as no row was added, removed or changed.
    return playlist_test::storeQuery(QStringLiteral("SELECT * FROM object ORDER BY id; "
                                                    "SELECT object_id, name, hex(data) FROM value ORDER BY id;"));
}

// A file of an image, a blank colour and a camera as the program writes it, and where each record lies in it.
struct WrittenFile
{
    QByteArray bytes;
    // Offset of each record's length field, and that length.
    std::vector<int> starts;
    std::vector<int> lengths;
    std::vector<int> ids;
    // In file order like the three vectors above, so one index means the same record in all of
    // them. The descriptors are shared with the list that wrote the file and outlive it.
    std::vector<InfoPtr> infos;

    // The stored length leaves out its own four bytes. A camera named A has the length 23 and
    // takes up 27 bytes of the file.
    int end(int record) const { return starts[record] + 4 + lengths[record]; }
};

WrittenFile writtenFile()
{
    auto const list = listInStore();
    list->setCommonDuration(Seconds(12));
    // The image brings 3 seconds, and an item that brings 0 takes 12 when it is pushed. No record
    // therefore holds 0, and a damaged common duration in the header does not alter the items.
    list->pushSources({image(QStringLiteral("/x.png"), 3), InfoPtr(new info::BlankInfo(QColor(10, 20, 30))),
                       InfoPtr(new info::CameraInfo(QStringLiteral("A")))});
    WrittenFile file;
    file.bytes = written(*list);
    for (int const id : list->orderedIdentifiers()) {
        file.ids.push_back(id);
        file.infos.push_back(list->item(id));
    }
    // Starts behind the header and goes from record to record by the length fields alone. The walk
    // must end exactly at the end of the file after three records, or the offsets that the damage
    // tests edit would be wrong.
    int position = 9;
    while (position + 4 <= file.bytes.size()) {
        file.starts.push_back(position);
        file.lengths.push_back(int(qFromBigEndian<quint32>(file.bytes.constData() + position)));
        position = file.end(int(file.starts.size()) - 1);
    }
    EXPECT_EQ(position, file.bytes.size());
    EXPECT_EQ(file.starts.size(), 3u);
    return file;
}

// Changes its own copy, so the good file serves for the next case. Overwrites four bytes in
// big-endian order and keeps the size; offset + 4 must not go past the end.
QByteArray withWord(QByteArray bytes, int offset, quint32 value)
{
    qToBigEndian(value, bytes.data() + offset);
    return bytes;
}

QByteArray withByte(QByteArray bytes, int offset, char value)
{
    bytes[offset] = value;
    return bytes;
}

// A list in the store that a refused file must leave exactly as it is: its items, its duration, its signals and
// every row of the store.
class KeptList
{
public:
    // The snapshot and the spies come last, so that what the preparation stores and signals does
    // not count as a change. The one item left has identifier 1, while the first item of
    // writtenFile() has 0.
    KeptList() : list(listInStore())
    {
        list->setCommonDuration(Seconds(20));
        list->pushSources({image(QStringLiteral("/kept1.png")), image(QStringLiteral("/kept2.png"), 3)});
        list->deleteItem(0);
        store = wholeStore();
        deleting = std::make_unique<QSignalSpy>(list.get(), &PlayList::itemDeleting);
        added = std::make_unique<QSignalSpy>(list.get(), &PlayList::itemAdded);
        duration = std::make_unique<QSignalSpy>(list.get(), &PlayList::commonDurationChanged);
    }

    // A failing ASSERT ends only this function, not the calling test. Comparing the whole store
    // also finds a record that was written during a refused read and then left without a parent.
    void expectUnchanged() const
    {
        ASSERT_EQ(list->orderedIdentifiers(), (std::vector<int>{1}));
        auto* kept = descriptorAs<info::ImageInfo>(list->item(1));
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(kept->file(), QStringLiteral("/kept2.png"));
        EXPECT_EQ(kept->duration(), std::chrono::seconds(3));
        EXPECT_EQ(list->commonDuration(), Seconds(20));
        EXPECT_EQ(deleting->count() + added->count() + duration->count(), 0);
        EXPECT_EQ(wholeStore(), store);
    }

    // The spies below watch this list. Whoever moves it out has to drop the rest of the object,
    // since expectUnchanged() uses the pointer.
    std::unique_ptr<PlayList> list;
    QString store;
    std::unique_ptr<QSignalSpy> deleting;
    std::unique_ptr<QSignalSpy> added;
    std::unique_ptr<QSignalSpy> duration;
};

TEST(PlayListFileDamaged, EditedFilesAreRefusedWhole)
{
    WrittenFile const file = writtenFile();
    QByteArray const& good = file.bytes;
    // Offsets within a record: 0 the length, 4 the identifier, 8 the kind, 12 the body. The
    // image's body starts with the byte length of its path, the blank's with the colour model. The
    // count in the header is at offset 5.
    int const first = file.starts[0];
    int const second = file.starts[1];
    int const last = file.starts[2];

    // The image record made to end inside its path, its length field saying so: the file itself is whole.
    QByteArray cutImage = withWord(good, first, 8 + 4 + 2);
    // Identifier and kind take 8 bytes, the path length 4 and one character 2, together 14. All
    // that follows up to the second record is removed, while the path length still says 12 for
    // /x.png.
    cutImage.remove(first + 4 + 14, second - (first + 4 + 14));
    // The camera record given one byte more than its body, its length field saying so.
    QByteArray longCamera = withWord(good, last, quint32(file.lengths[2] + 1));
    // This byte makes the raised length true, so only the leftover inside the record is wrong. The
    // case of a length past the end uses the same number without it.
    longCamera.append('\0');
    QByteArray const trailing = good + QByteArray(1, '\0');

    struct Case
    {
        char const* label;
        QByteArray bytes;
    };
    // A count of 2 leaves the camera's record unread, and 4 asks for one that is not there. UTF-16
    // text takes two bytes a unit, so 13 cannot be a path length. The length 0xffffffff is
    // QDataStream's mark for a null byte array, unlike 0 for an empty one. A record of kind None
    // is skipped when nothing follows the kind, but here the image's body does.
    std::vector<Case> const cases{
        {"count -1", withWord(good, 5, 0xffffffffu)},
        {"count -2^31", withWord(good, 5, 0x80000000u)},
        {"count 2^31 - 1", withWord(good, 5, 0x7fffffffu)},
        {"count one more than the records", withWord(good, 5, 4)},
        {"count one fewer than the records", withWord(good, 5, 2)},
        {"2 GB path length in a whole record", withWord(good, first + 12, 0x80000000u)},
        {"odd path length", withWord(good, first + 12, 13)},
        {"image record ending inside its path", cutImage},
        {"file cut in the last record", good.left(good.size() - 1)},
        {"file cut after a record's length", good.left(last + 4)},
        {"record length past the end of the file", withWord(good, last, quint32(file.lengths[2] + 1))},
        {"record length 4 GB", withWord(good, last, 0xfffffffeu)},
        {"null record", withWord(good.left(last + 4), last, 0xffffffffu)},
        {"empty record", withWord(good.left(last + 4), last, 0)},
        {"record of its identifier alone", withWord(good.left(last + 8), last, 4)},
        {"byte left over inside a record", longCamera},
        {"byte after the last record", trailing},
        {"kind None with a body", withWord(good, first + 8, 0)},
        {"blank colour of an unknown colour model", withByte(good, second + 12, 9)},
        {"negative identifier", withWord(good, second + 4, 0xffffffffu)},
        {"repeated identifier", withWord(good, second + 4, quint32(file.ids[0]))},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.label);
        // A new list for each case. The const covers the holder only; its pointer still gives a
        // list that the read may change.
        KeptList const kept;
        EXPECT_EQ(readInto(*kept.list, c.bytes), kRefused);
        kept.expectUnchanged();
        // What the store holds still loads into the same list.
        auto const reloaded = std::make_unique<PlayList>();
        reloaded->load(kept.list->ID());
        EXPECT_EQ(reloaded->orderedIdentifiers(), (std::vector<int>{1}));
        EXPECT_EQ(reloaded->commonDuration(), Seconds(20));
    }

    // The same list before any edit loads whole.
    KeptList const control;
    EXPECT_EQ(readInto(*control.list, good), QString());
    ASSERT_EQ(control.list->orderedIdentifiers(), file.ids);
    for (std::size_t i = 0; i < file.ids.size(); ++i)
        EXPECT_TRUE(control.list->item(file.ids[i])->compare(file.infos[i].data())) << i;
}

// The blank colour's record given kinds that this program has no body form for: those of the enumeration are
// left out, as older programs did; any other value is a damaged kind, which made a file of one item fewer read, and
// refuses the file.
TEST(PlayListFileDamaged, OnlyKindsOfTheEnumerationWithoutABodyAreSkipped)
{
    WrittenFile const file = writtenFile();
    // 0x01000001 and 0x00010003 end in the known kinds 1 and 3, so a reader that looked at fewer
    // than all 32 bits would take them for a blank and an image.
    struct Case
    {
        qint32 kind;
        bool skipped;
    } const cases[] = {{10, true},  {15, true},    {16, true},  {17, true},          {12, false},
                       {21, false}, {1000, false}, {-1, false}, {0x01000001, false}, {0x00010003, false}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.kind);
        // Only the kind changes. The colour's body stays behind it and has to be passed over by
        // the record's length, or the camera after it would not be found.
        QByteArray const bytes = withWord(file.bytes, file.starts[1] + 8, quint32(c.kind));
        if (!c.skipped) {
            KeptList const kept;
            EXPECT_EQ(readInto(*kept.list, bytes), kRefused);
            kept.expectUnchanged();
            continue;
        }
        auto const list = listInStore();
        list->pushSource(image(QStringLiteral("/old.png")));
        EXPECT_EQ(readInto(*list, bytes), QString());
        ASSERT_EQ(list->orderedIdentifiers(), (std::vector<int>{file.ids[0], file.ids[2]}));
        EXPECT_TRUE(list->item(file.ids[0])->compare(file.infos[0].data()));
        EXPECT_TRUE(list->item(file.ids[2])->compare(file.infos[2].data()));
        EXPECT_EQ(itemArray(*list).size(), 2);
    }
}

TEST(PlayListFileDamaged, SeededByteFlipsNeverLoadPartOfTheFile)
{
    WrittenFile const file = writtenFile();
    std::size_t const records = file.ids.size();
    // The fixed seed makes a failing run repeatable, and the trace names the byte and the mask.
    // Masks start at 1 because xor with 0 would leave the file undamaged.
    std::mt19937 random(20261219);
    std::uniform_int_distribution<int> offsets(0, file.bytes.size() - 1);
    std::uniform_int_distribution<int> masks(1, 255);
    int refused = 0;
    int loaded = 0;
    // A refused file leaves the list and the store as they were, which expectUnchanged() checks, so the next round
    // goes on with the same list; one that loads changes the list, and the next round makes a new one. Each list
    // stays in the store, and each look at the whole store reads all of them.
    std::optional<KeptList> kept;
    for (int round = 0; round < 300; ++round) {
        int const offset = offsets(random);
        int const mask = masks(random);
        SCOPED_TRACE(testing::Message() << "byte " << offset << " xor " << mask);
        QByteArray flipped = file.bytes;
        // The xor is done in int and the cast takes the low byte back. The version byte 2 flipped
        // with 3 becomes 1, which is a known version too, so even a flip in the header may load.
        flipped[offset] = char(flipped[offset] ^ mask);
        // The record the flip lies in, or -1 for the header.
        int record = -1;
        for (std::size_t i = 0; i < records; ++i) {
            // The range takes in the record's length field and stops where the next record starts,
            // so an offset matches one record at most.
            if (offset >= file.starts[i] && offset < file.end(int(i)))
                record = int(i);
        }
        bool const inKind = record >= 0 && offset >= file.starts[record] + 8 && offset < file.starts[record] + 12;

        // After a failure each round starts afresh, so that one failing round does not fail the ones after it.
        if (!kept || HasFailure())
            kept.emplace();
        QString const error = readInto(*kept->list, flipped);
        if (!error.isEmpty()) {
            ++refused;
            // Two texts are right: the general refusal, and the one for a version byte that is
            // neither 1 nor 2.
            EXPECT_TRUE(error == kRefused ||
                        error.startsWith(QStringLiteral("The playlist file has the unknown format")))
                << error.toStdString();
            kept->expectUnchanged();
            continue;
        }
        ++loaded;
        // The list is taken out before the holder is dropped, because snapshot and spies no longer
        // describe it. The empty holder makes the next round build a new one.
        std::unique_ptr<PlayList> const list = std::move(kept->list);
        kept.reset();
        // A flip inside a value changes that value; it never takes a record away, except by turning the record's
        // kind into one of the enumeration that has no body form, which is skipped as such a record always is.
        std::vector<int> const ids = list->orderedIdentifiers();
        // Indexes of the records that should be in the list. With the second record skipped they
        // are 0 and 2, and position 1 of the list is compared with record 2 of the file.
        std::vector<std::size_t> listed;
        for (std::size_t i = 0; i < records; ++i)
            listed.push_back(i);
        if (inKind) {
            auto const kind = info::Type(qFromBigEndian<qint32>(flipped.constData() + file.starts[record] + 8));
            bool const bodiless = kind == info::Type::None || kind == info::Type::Game ||
                                  kind == info::Type::WebSource || kind == info::Type::RtmpSource ||
                                  kind == info::Type::VideoCall;
            EXPECT_TRUE(bodiless || ids.size() == records) << "kind " << int(kind);
            if (bodiless)
                listed.erase(listed.begin() + record);
        }
        // An ASSERT, because the loop below uses the positions of one vector to index the other.
        ASSERT_EQ(ids.size(), listed.size());
        for (std::size_t position = 0; position < listed.size(); ++position) {
            std::size_t const i = listed[position];
            // The damaged record is left out, since its identifier or another of its values may
            // rightly differ now. After a flip in the header, record is -1 and no record is left
            // out.
            if (int(i) == record)
                continue;
            EXPECT_EQ(ids[position], file.ids[i]);
            EXPECT_TRUE(list->item(ids[position])->compare(file.infos[i].data())) << i;
        }
        EXPECT_EQ(itemArray(*list).size(), int(listed.size()));
    }
    // Both outcomes were met, so neither half of the check stood empty.
    EXPECT_GT(refused, 30);
    EXPECT_GT(loaded, 30);
}

// Nine bytes: version 2, 30 seconds and the claimed count, whether or not that many records
// follow. The fixed-width types matter, since QDataStream writes as many bytes as the type has.
QByteArray header(qint32 count)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << qint8(2) << qint32(30) << count;
    return bytes;
}

TEST(PlayListFileDamaged, MillionEmptyRecordsAreRefusedAtOnce)
{
    // 4 MB of records that hold not even an identifier.
    QByteArray const bytes = header(1000000) + QByteArray(4 * 1000000, '\0');
    KeptList const kept;
    // The bytes and the list exist before the peak is reset, so the difference measured below is
    // that of the read and not of its input.
    test_support::resetPeakResident();
    long long const before = test_support::peakResidentKiB();
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(readInto(*kept.list, bytes), kRefused);
    EXPECT_LT(timer.elapsed(), 500 * kSlowdown);
    // The file read whole once, and nothing kept for the count.
    EXPECT_LT(test_support::peakResidentKiB() - before, 16 * 1024);
    kept.expectUnchanged();
}

TEST(PlayListFileDamaged, MillionSkippedRecordsReadInTimeOfTheFile)
{
    // 12 MB of whole records of a kind without a body form: read, skipped, and the list emptied.
    QByteArray records;
    {
        // Each record takes 12 bytes: the length 8, the identifier and the kind. The identifiers
        // all differ, because a repeated one is a ground for refusal.
        QDataStream stream(&records, QIODevice::WriteOnly);
        for (qint32 i = 0; i < 1000000; ++i)
            stream << quint32(8) << i << qint32(info::Type::WebSource);
    }
    QByteArray const bytes = header(1000000) + records;
    auto const list = listInStore();
    list->pushSource(image(QStringLiteral("/old.png")));
    test_support::resetPeakResident();
    long long const before = test_support::peakResidentKiB();
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(readInto(*list, bytes), QString());
    EXPECT_LT(timer.elapsed(), 3000 * kSlowdown);
    // 128 MiB for a million records is about 134 bytes each: room for the file's bytes and a
    // little per record, but not for a large object for each.
    EXPECT_LT(test_support::peakResidentKiB() - before, 128 * 1024);
    EXPECT_TRUE(list->empty());
    EXPECT_TRUE(itemArray(*list).isEmpty());
}

// ---- The serializer on its own ---------------------------------------------------------------------------------

TEST(PlayListSerializerValues, DurationAndItems)
{
    PlayListSerializer serializer;
    EXPECT_EQ(PlayListSerializer::defaultCommonDuration(), PlayListSerializer::Seconds(30));
    EXPECT_EQ(serializer.commonDuration(), PlayListSerializer::Seconds(30));
    EXPECT_TRUE(serializer.items().isEmpty());
    // Zero raises an exception here, while in a file it is read as 30. The refused call must leave
    // the earlier duration in place.
    for (int const bad : {0, -5}) {
        try {
            serializer.setCommonDuration(PlayListSerializer::Seconds(bad));
            ADD_FAILURE() << "accepted " << bad;
        } catch (std::invalid_argument const& e) {
            EXPECT_STREQ(e.what(), "Invalid duration.");
        }
    }
    EXPECT_EQ(serializer.commonDuration(), PlayListSerializer::Seconds(30));

    serializer.setCommonDuration(PlayListSerializer::Seconds(12));
    // Item 7 has a null descriptor. The serializer takes it, but the count in the header is 1 for
    // the two items.
    serializer.setItems({PlaylistItemDescription{4, image(QStringLiteral("/a.png"))}, PlaylistItemDescription{7, {}}});
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        serializer.serialize(out);
    }
    // The item without descriptor is not written.
    EXPECT_EQ(bytes.left(9).toHex(), QByteArray("020000000c00000001"));

    PlayListSerializer reader;
    QDataStream in(bytes);
    EXPECT_EQ(reader.deserialize(in), QString());
    EXPECT_EQ(reader.commonDuration(), PlayListSerializer::Seconds(12));
    ASSERT_EQ(reader.items().size(), 1);
    EXPECT_EQ(reader.items().first().itemId, 4);

    // A refused file reports why and leaves what the serializer held.
    QByteArray const cut = bytes.left(bytes.size() - 2);
    QDataStream cutStream(cut);
    EXPECT_FALSE(reader.deserialize(cutStream).isEmpty());
    EXPECT_EQ(reader.commonDuration(), PlayListSerializer::Seconds(12));
    EXPECT_EQ(reader.items().size(), 1);
}

TEST(PlayListSerializerValues, RoundTripThroughTheProgram)
{
    auto const list = listInStore();
    list->setCommonDuration(Seconds(45));
    // A space and a letter outside ASCII in the path: strings are written as UTF-16, and both have
    // to come back unchanged.
    InfoPtr const pdf(new info::PdfInfo(QStringLiteral("/docs/ü plan.pdf")));
    InfoPtr const video(
        new info::YoutubeInfo(QStringLiteral("https://v/x"), QStringLiteral("Talk"), info::YoutubeInfo::Quality(2)));
    video->cropInfo()->setCroppedRect(QRectF(0, 0, 0.75, 0.75));
    list->pushSources({image(QStringLiteral("/a.png"), 3), pdf, video});
    // Gives the order 2, 0, 1. The file has to carry the identifiers, since numbering the records
    // as they are read would give 0, 1, 2.
    list->moveItem(2, 0);

    auto const back = listInStore();
    EXPECT_EQ(readInto(*back, written(*list)), QString());
    EXPECT_EQ(back->commonDuration(), Seconds(45));
    EXPECT_EQ(back->orderedIdentifiers(), list->orderedIdentifiers());
    for (int const id : list->orderedIdentifiers()) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(back->item(id)->compare(list->item(id).data()));
    }
}

} // namespace

VZ_USE_TEST_MAIN(core_application);
