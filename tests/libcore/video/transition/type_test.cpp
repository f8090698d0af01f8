#include "libcore/video/transition/type.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDataStream>
#include <QString>
#include <QVector>

#include <climits>
#include <stdexcept>
#include <string>

using core::video::transition::Type;
namespace transition = core::video::transition;

namespace {

struct Entry
{
    int value;
    char const* name;
};

// In the order the user sees them.
Entry const table[] = {
    {17, "Cut"},
    {16, "Random"},
    {0, "Crossfade"},
    {1, "ThroughBlack"},
    {2, "ThroughWhite"},
    {3, "FlowHorizontal"},
    {4, "FlowVertical"},
    {5, "WipeHorizontal"},
    {6, "WipeVertical"},
    {7, "PopupTopLeft"},
    {8, "PopupTopRight"},
    {9, "PopupBottomLeft"},
    {10, "PopupBottomRight"},
    {11, "PopupCenter"},
    {12, "SplitOutHorizontal"},
    {13, "SplitOutVertical"},
    {14, "SplitInHorizontal"},
    {15, "SplitInVertical"},
};

QByteArray bytesOf(qint32 value)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << value;
    return bytes;
}

Type readType(QByteArray bytes)
{
    QDataStream stream(&bytes, QIODevice::ReadOnly);
    Type type = Type::Cut;
    stream >> type;
    return type;
}

} // namespace

TEST(TransitionType, TheTableListsEighteenTypesInUserOrder)
{
    QVector<Type> const list = transition::typeList();
    ASSERT_EQ(list.size(), 18);
    for (int i = 0; i < list.size(); ++i) {
        SCOPED_TRACE(table[i].name);
        EXPECT_EQ(static_cast<int>(list[i]), table[i].value);
        EXPECT_EQ(transition::name(list[i]), QString::fromLatin1(table[i].name));
        EXPECT_EQ(transition::typeByName(QString::fromLatin1(table[i].name)), list[i]);
    }
}

TEST(TransitionType, UnknownNamesGiveCut)
{
    for (char const* name : {"crossfade", "CUT", "", "Crossfade ", "Wipe", "random"}) {
        EXPECT_EQ(transition::typeByName(QString::fromLatin1(name)), Type::Cut) << '"' << name << '"';
    }
    EXPECT_EQ(transition::typeByName(QStringLiteral("Crossfade")), Type::Crossfade);
}

TEST(TransitionType, NameOfAValueOutsideTheTableThrowsLogicError)
{
    for (int value : {18, -1, 100, INT_MIN}) {
        SCOPED_TRACE(value);
        try {
            transition::name(static_cast<Type>(value));
            ADD_FAILURE() << "no exception";
        } catch (std::invalid_argument const&) {
            ADD_FAILURE() << "a plain std::logic_error is expected";
        } catch (std::logic_error const& error) {
            EXPECT_EQ(std::string(error.what()), "Invalid video transition type.");
        }
    }
}

TEST(TransitionType, ValidateKeepsKnownValuesAndTurnsTheRestIntoCrossfade)
{
    struct Case
    {
        int value;
        int expected;
    } const cases[] = {{0, 0}, {15, 15}, {16, 16}, {17, 17}, {18, 0}, {-1, 0}, {INT_MIN, 0}, {INT_MAX, 0}};
    for (Case const& c : cases) {
        EXPECT_EQ(static_cast<int>(transition::validateType(static_cast<Type>(c.value))), c.expected) << c.value;
    }
}

TEST(TransitionType, StreamsAsABigEndianInt32)
{
    for (Type const type : transition::typeList()) {
        QByteArray bytes;
        {
            QDataStream stream(&bytes, QIODevice::WriteOnly);
            stream << type;
        }
        EXPECT_EQ(bytes, bytesOf(static_cast<qint32>(type))) << transition::name(type).toStdString();
        EXPECT_EQ(readType(bytes), type);
    }
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << Type::SplitInVertical;
    EXPECT_EQ(bytes.toHex(), QByteArray("0000000f"));
}

TEST(TransitionType, ReadingAValueOutsideTheTableGivesCrossfade)
{
    for (qint32 value : {18, -1, 1000, INT_MIN, INT_MAX}) {
        EXPECT_EQ(readType(bytesOf(value)), Type::Crossfade) << value;
    }
    // A value cut short reads as 0 and marks the stream.
    QByteArray truncated = QByteArray::fromHex("0000");
    QDataStream stream(&truncated, QIODevice::ReadOnly);
    Type type = Type::Cut;
    stream >> type;
    EXPECT_EQ(type, Type::Crossfade);
    EXPECT_EQ(stream.status(), QDataStream::ReadPastEnd);
}
