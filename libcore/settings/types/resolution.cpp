#include "libcore/settings/types/resolution.h"

#include <array>
#include <stdexcept>

namespace core::video::resolution {

namespace {

struct Entry
{
    Type type;
    QSize size;
    char const* name;
    // Enabled in a fresh installation.
    bool isDefault;
};

// In ascending value order: the lookups by size and by name take the first match in this order.
std::array<Entry, 21> const& table()
{
    static std::array<Entry, 21> const entries{{
        {Type::P120, {160, 120}, "120p", false},
        {Type::P144, {176, 144}, "144p", false},
        {Type::P180, {320, 180}, "180p", false},
        {Type::P240, {320, 240}, "240p", false},
        {Type::P288, {352, 288}, "288p", false},
        {Type::P384, {512, 384}, "384p", false},
        {Type::P360, {640, 360}, "360p", true},
        {Type::P480, {640, 480}, "480p", true},
        {Type::P600, {800, 600}, "600p", false},
        {Type::P768, {1024, 768}, "768p", false},
        {Type::P720, {1280, 720}, "720p", true},
        {Type::P960, {1280, 960}, "960p", false},
        {Type::P1200, {1600, 1200}, "1200p", false},
        {Type::P1080, {1920, 1080}, "1080p", true},
        {Type::P1440, {1920, 1440}, "1440p", false},
        {Type::P2160_4K, {3840, 2160}, "4K/2160p", true},
        {Type::P480Vertical, {480, 640}, "480p/vertical", false},
        {Type::P720Vertical, {720, 1280}, "720p/vertical", false},
        {Type::P1350Vertical, {1080, 1350}, "1350p/vertical", false},
        {Type::P1080Vertical, {1080, 1920}, "1080p/vertical", false},
        {Type::P1440_2K, {2560, 1440}, "2K/1440p", false},
    }};
    return entries;
}

constexpr int firstValue = 1;
constexpr int lastValue = 21;

Entry const& entry(Type type)
{
    int const value = static_cast<int>(type);
    if (value < firstValue || value > lastValue) {
        throw std::invalid_argument("Invalid resolution type");
    }
    return table()[std::size_t(value - firstValue)];
}

} // namespace

QString name(Type type)
{
    return QString::fromLatin1(entry(type).name);
}

QSize size(Type type)
{
    return entry(type).size;
}

bool isDefault(Type type)
{
    return entry(type).isDefault;
}

Type type(QSize const& size)
{
    for (Entry const& e : table()) {
        if (e.size == size) {
            return e.type;
        }
    }
    throw std::invalid_argument("Not relevant resolution type");
}

Type nameToType(QString const& name)
{
    for (Entry const& e : table()) {
        if (name == QLatin1String(e.name)) {
            return e.type;
        }
    }
    return defaultType();
}

Type intToType(int value)
{
    return value >= firstValue && value <= lastValue ? static_cast<Type>(value) : defaultType();
}

int typeToInt(Type type)
{
    return static_cast<int>(type);
}

QVector<Type> types()
{
    QVector<Type> result;
    result.reserve(int(table().size()));
    for (Entry const& e : table()) {
        result.append(e.type);
    }
    return result;
}

Type defaultType()
{
    return Type::P720;
}

bool isAlwaysEnabled(Type type)
{
    return type == defaultType();
}

} // namespace core::video::resolution
