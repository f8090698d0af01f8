/*
 * Checks the camera descriptor as a plain value: its defaults, its validity rule, its equality,
 * and its binary form in a QDataStream and inside a QVariant. Apart from the table of stream
 * versions, the tests start from sample(), change one aspect of a fresh copy and look at the
 * outcome. The stream tests write into a QByteArray and read it back through a second stream. They
 * then compare field by field, because operator== overlooks several fields that the stream does or
 * does not carry.
 */
#include "libcore/settings/ip_camera_descriptor.h"

#include <QBuffer>
#include <QDataStream>
#include <QVariant>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using core::settings::IPCameraDescriptor;

namespace {

// Every field but the id is set away from its default (2500 instead of 1000, both flags true), so
// a test that expects defaults cannot pass merely because nothing happened. Authorization is on
// and both credentials are filled, which makes the sample valid.
IPCameraDescriptor sample()
{
    return IPCameraDescriptor(QStringLiteral("Front door"), QStringLiteral("rtsp://127.0.0.1:8554/door"), 2500,
                              QStringLiteral("admin"), QStringLiteral("Sesame"), true, QRectF(0.1, 0.2, 0.5, 0.6),
                              true);
}

// Goes through the fields one by one, since operator== ignores case, id, buffering, transport and
// crop. EXPECT does not stop at the first failure, so one run shows every field that differs.
// QString's == treats null and empty as equal, so this does not tell them apart.
void expectSameFields(IPCameraDescriptor const& a, IPCameraDescriptor const& b)
{
    EXPECT_EQ(a.id, b.id);
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.url, b.url);
    EXPECT_EQ(a.timeBufferMs, b.timeBufferMs);
    EXPECT_EQ(a.login, b.login);
    EXPECT_EQ(a.password, b.password);
    EXPECT_EQ(a.authorization, b.authorization);
    EXPECT_EQ(a.streamUsingTCP, b.streamUsingTCP);
    EXPECT_EQ(a.croppedRect, b.croppedRect);
}

TEST(IPCameraDescriptor, DefaultsAndConstructorArgumentOrder)
{
    IPCameraDescriptor const none;
    EXPECT_EQ(none.id, -1);
    // isNull() is stricter than isEmpty(): a default of QString("") would fail here.
    EXPECT_TRUE(none.name.isNull());
    EXPECT_TRUE(none.url.isNull());
    EXPECT_EQ(none.timeBufferMs, 1000);
    EXPECT_TRUE(none.login.isNull());
    EXPECT_TRUE(none.password.isNull());
    EXPECT_FALSE(none.authorization);
    EXPECT_FALSE(none.streamUsingTCP);
    EXPECT_EQ(none.croppedRect, QRectF(0, 0, 1, 1));
    EXPECT_FALSE(none.isValid());

    IPCameraDescriptor const camera = sample();
    EXPECT_EQ(camera.id, -1);
    // Name, url, login and password share one type, so the compiler would accept them in any
    // order; four different texts reveal a swap.
    EXPECT_EQ(camera.name, QStringLiteral("Front door"));
    EXPECT_EQ(camera.url, QStringLiteral("rtsp://127.0.0.1:8554/door"));
    EXPECT_EQ(camera.timeBufferMs, 2500);
    EXPECT_EQ(camera.login, QStringLiteral("admin"));
    EXPECT_EQ(camera.password, QStringLiteral("Sesame"));
    EXPECT_TRUE(camera.authorization);
    EXPECT_EQ(camera.croppedRect, QRectF(0.1, 0.2, 0.5, 0.6));
    EXPECT_TRUE(camera.streamUsingTCP);
}

TEST(IPCameraDescriptor, Validity)
{
    // Every ordering comparison with NaN is false, so a check written as "width <= 0" would let it
    // pass. The row that uses it demands a refusal.
    double const nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        char const* what;
        // Spoils or alters a valid sample. The rows expecting true mark where the rule ends: a
        // crop at (2, 2) lies wholly outside the unit frame and a buffer of -5 is negative, yet
        // both descriptors are valid.
        std::function<void(IPCameraDescriptor&)> change;
        bool valid;
    } const cases[] = {
        {"complete", [](IPCameraDescriptor&) {}, true},
        {"no name", [](IPCameraDescriptor& d) { d.name.clear(); }, false},
        {"no url", [](IPCameraDescriptor& d) { d.url = QString(""); }, false},
        {"zero-width crop", [](IPCameraDescriptor& d) { d.croppedRect = QRectF(0, 0, 0, 1); }, false},
        {"negative-height crop", [](IPCameraDescriptor& d) { d.croppedRect = QRectF(0, 0, 1, -0.5); }, false},
        {"NaN crop", [&](IPCameraDescriptor& d) { d.croppedRect = QRectF(0, 0, nan, 1); }, false},
        {"crop outside the frame", [](IPCameraDescriptor& d) { d.croppedRect = QRectF(2, 2, 0.1, 0.1); }, true},
        {"authorization without password", [](IPCameraDescriptor& d) { d.password.clear(); }, false},
        {"authorization without login", [](IPCameraDescriptor& d) { d.login.clear(); }, false},
        {"no authorization, no credentials",
         [](IPCameraDescriptor& d) {
             // With authorization off, empty credentials are accepted; with it on, either one
             // being empty is enough to make the descriptor invalid.
             d.authorization = false;
             d.login.clear();
             d.password.clear();
         },
         true},
        {"negative buffering", [](IPCameraDescriptor& d) { d.timeBufferMs = -5; }, true},
    };
    for (auto const& c : cases) {
        IPCameraDescriptor d = sample();
        c.change(d);
        EXPECT_EQ(d.isValid(), c.valid) << c.what;
    }
}

TEST(IPCameraDescriptor, EqualityIgnoresCaseAndTheFieldsThatDoNotNameTheCamera)
{
    struct Case
    {
        char const* what;
        std::function<void(IPCameraDescriptor&)> change;
        // True for changes that leave the same camera: "Sesame" and "sesame" count as equal
        // passwords, and an id of 42 against -1 does not matter.
        bool equal;
    } const cases[] = {
        {"name case", [](IPCameraDescriptor& d) { d.name = d.name.toUpper(); }, true},
        {"url case", [](IPCameraDescriptor& d) { d.url = d.url.toUpper(); }, true},
        {"login case", [](IPCameraDescriptor& d) { d.login = d.login.toUpper(); }, true},
        {"password case", [](IPCameraDescriptor& d) { d.password = d.password.toLower(); }, true},
        {"id", [](IPCameraDescriptor& d) { d.id = 42; }, true},
        {"buffering", [](IPCameraDescriptor& d) { d.timeBufferMs = 10; }, true},
        {"transport", [](IPCameraDescriptor& d) { d.streamUsingTCP = false; }, true},
        {"crop", [](IPCameraDescriptor& d) { d.croppedRect = QRectF(0, 0, 0.5, 0.5); }, true},
        {"name", [](IPCameraDescriptor& d) { d.name += QStringLiteral("2"); }, false},
        {"url", [](IPCameraDescriptor& d) { d.url += QStringLiteral("2"); }, false},
        {"login", [](IPCameraDescriptor& d) { d.login += QStringLiteral("2"); }, false},
        {"password", [](IPCameraDescriptor& d) { d.password += QStringLiteral("2"); }, false},
        {"authorization", [](IPCameraDescriptor& d) { d.authorization = false; }, false},
    };
    IPCameraDescriptor const base = sample();
    for (auto const& c : cases) {
        IPCameraDescriptor d = sample();
        c.change(d);
        // Both operators and both operand orders are tried, so != must be the exact opposite of ==
        // and == must be symmetric.
        EXPECT_EQ(base == d, c.equal) << c.what;
        EXPECT_EQ(base != d, !c.equal) << c.what;
        EXPECT_EQ(d == base, c.equal) << c.what;
    }
}

TEST(IPCameraDescriptor, StreamRoundTripDropsIdAndTransport)
{
    IPCameraDescriptor written = sample();
    written.id = 7;
    QByteArray bytes;
    {
        // The inner block ends the writing stream before the bytes are read.
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << written;
    }
    // The version is the first qint32 of the form. It is read through a stream of its own, so that
    // the next one can start again at the beginning.
    QDataStream in(bytes);
    qint32 version = 0;
    in >> version;
    EXPECT_EQ(version, 3);

    QDataStream again(bytes);
    IPCameraDescriptor read;
    again >> read;
    EXPECT_EQ(again.status(), QDataStream::Ok);
    // The reader must use up exactly what the writer produced, or whatever follows a descriptor in
    // a longer stream would be misread.
    EXPECT_TRUE(again.atEnd());
    IPCameraDescriptor expected = written;
    // The -1 and false come from the default construction of the target, not from the stream:
    // reading leaves both fields as they were.
    expected.id = -1;
    expected.streamUsingTCP = false;
    expectSameFields(read, expected);
}

// Streams of every version an earlier program wrote; what a version lacks keeps the value the target had, and a
// version outside 1..3 gives a default descriptor without reading past the version.
TEST(IPCameraDescriptor, ReadsEveryKnownVersionAndResetsOnOthers)
{
    QRectF const crop(0.25, 0.25, 0.5, 0.5);
    struct Case
    {
        qint32 version;
        bool known;
        // Version 1 carries no buffering, so the target's 4000 stays; versions 2 and 3 carry 250;
        // an unknown version resets it to the default 1000.
        int expectedBuffer;
        QRectF expectedCrop;
    } const cases[] = {
        {1, true, 4000, QRectF(0, 0.5, 1, 0.5)},
        {2, true, 250, QRectF(0, 0.5, 1, 0.5)},
        {3, true, 250, crop},
        {0, false, 1000, QRectF(0, 0, 1, 1)},
        {4, false, 1000, QRectF(0, 0, 1, 1)},
        {-1, false, 1000, QRectF(0, 0, 1, 1)},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.version);
        QByteArray bytes;
        {
            QDataStream out(&bytes, QIODevice::WriteOnly);
            out << c.version;
            if (c.known) {
                // The flag precedes the credentials here, unlike in the constructor. QDataStream
                // stores no field names or types, so order and types must match the reader
                // exactly.
                out << QStringLiteral("Cam") << QStringLiteral("http://127.0.0.1/mjpeg") << true
                    << QStringLiteral("user") << QStringLiteral("pass");
                if (c.version >= 2)
                    out << qint32(250);
                if (c.version >= 3)
                    out << crop;
            }
            // A marker placed behind the descriptor. For an unknown version it follows the version
            // directly, so reading even one byte more would spoil it.
            out << qint32(0x5eed);
        }
        IPCameraDescriptor target;
        // Values that are neither defaults nor in the stream, so a kept field, a read field and a
        // reset field can be told apart.
        target.id = 9;
        target.timeBufferMs = 4000;
        target.streamUsingTCP = true;
        target.croppedRect = QRectF(0, 0.5, 1, 0.5);
        target.name = QStringLiteral("before");

        QDataStream in(bytes);
        in >> target;
        qint32 sentinel = 0;
        in >> sentinel;
        EXPECT_EQ(sentinel, 0x5eed) << "the stream must stop right after the descriptor";
        EXPECT_EQ(target.timeBufferMs, c.expectedBuffer);
        EXPECT_EQ(target.croppedRect, c.expectedCrop);
        if (c.known) {
            EXPECT_EQ(target.name, QStringLiteral("Cam"));
            EXPECT_EQ(target.url, QStringLiteral("http://127.0.0.1/mjpeg"));
            EXPECT_TRUE(target.authorization);
            EXPECT_EQ(target.login, QStringLiteral("user"));
            EXPECT_EQ(target.password, QStringLiteral("pass"));
            EXPECT_EQ(target.id, 9);
            EXPECT_TRUE(target.streamUsingTCP);
        } else {
            expectSameFields(target, IPCameraDescriptor());
        }
    }
}

TEST(IPCameraDescriptor, StreamCutShortGivesADefaultDescriptor)
{
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << sample();
    }
    // 0 and 2 break off within the version, 4 ends right after it, 10 stops after the first
    // character of the name (4 bytes of version, 4 of string length, 2 of text), and the last
    // lacks a single byte.
    for (int length : {0, 2, 4, 10, bytes.size() - 1}) {
        SCOPED_TRACE(length);
        IPCameraDescriptor target = sample();
        QDataStream in(bytes.left(length));
        in >> target;
        EXPECT_NE(in.status(), QDataStream::Ok);
        // The target was a full sample, so neither its old values nor the fields read before the
        // cut may remain.
        expectSameFields(target, IPCameraDescriptor());
    }
}

TEST(IPCameraDescriptor, TravelsInAVariantThroughItsStreamForm)
{
    core::settings::registerIPCameraDescriptorMetaType();
    // Registering again must do no harm, since several callers may each do it.
    core::settings::registerIPCameraDescriptorMetaType();
    // A QVariant stream names a custom type by text, so the registered name has to be this fully
    // qualified one.
    int const type = QMetaType::type("core::settings::IPCameraDescriptor");
    ASSERT_NE(type, QMetaType::UnknownType);
    EXPECT_EQ(type, qMetaTypeId<IPCameraDescriptor>());

    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << QVariant::fromValue(sample());
        ASSERT_EQ(out.status(), QDataStream::Ok);
    }
    QDataStream in(bytes);
    QVariant read;
    in >> read;
    ASSERT_EQ(in.status(), QDataStream::Ok);
    ASSERT_EQ(read.userType(), type);
    IPCameraDescriptor expected = sample();
    expected.streamUsingTCP = false;
    expectSameFields(read.value<IPCameraDescriptor>(), expected);
}

} // namespace
