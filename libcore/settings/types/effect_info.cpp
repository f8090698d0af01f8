#include "libcore/settings/types/effect_info.h"

#include <QDataStream>

#include <stdexcept>

namespace core::video::effects {

namespace {

std::map<CategoryType, QString> const& sharedCategoryNames()
{
    static std::map<CategoryType, QString> const names = ::categoryNames();
    return names;
}

std::map<QString, ExtensionCustomEffects> const& suffixTable()
{
    static std::map<QString, ExtensionCustomEffects> const table{
        {QStringLiteral("png"), Png},   {QStringLiteral("gif"), Gif}, {QStringLiteral("apng"), Apng},
        {QStringLiteral("webp"), Webp}, {QStringLiteral("jpg"), Jpg},
    };
    return table;
}

} // namespace

QString categoryName(CategoryType category)
{
    auto const& names = sharedCategoryNames();
    auto const found = names.find(category);
    if (found == names.end())
        return QString();
    return found->second;
}

CategoryType categoryTypeByName(QString const& name)
{
    for (auto const& [category, categoryText] : sharedCategoryNames()) {
        if (categoryText.compare(name, Qt::CaseInsensitive) == 0)
            return category;
    }
    throw std::runtime_error("Unknown category name.");
}

bool isCategoryTypeExists(CategoryType category)
{
    return static_cast<std::uint32_t>(category) < 13u;
}

std::vector<CategoryType> const& allCategories()
{
    static std::vector<CategoryType> const categories = [] {
        std::vector<CategoryType> all;
        for (std::int32_t value = Filters; value <= Gifs; ++value)
            all.push_back(static_cast<CategoryType>(value));
        return all;
    }();
    return categories;
}

QDataStream& operator<<(QDataStream& stream, CategoryType category)
{
    stream << static_cast<qint32>(category);
    return stream;
}

QDataStream& operator>>(QDataStream& stream, CategoryType& category)
{
    qint32 value = 0;
    stream >> value;
    category = static_cast<CategoryType>(value);
    return stream;
}

ExtensionCustomEffects extensionType(QString const& suffix)
{
    auto const& table = suffixTable();
    auto const found = table.find(suffix.toLower());
    if (found == table.end())
        return Unsupported;
    return found->second;
}

} // namespace core::video::effects

std::map<core::video::effects::CategoryType, QString> categoryNames()
{
    using namespace core::video::effects;
    // These texts double as folder names under the effects folder and as pack names in the state database, so
    // they must never be translated or re-spelled.
    return {
        {Filters, QStringLiteral("Filters")},
        {Distortions, QStringLiteral("Distortions")},
        {FaceAccessories, QStringLiteral("Face Accessories")},
        {Backgrounds, QStringLiteral("Backgrounds")},
        {Borders, QStringLiteral("Borders")},
        {Overlays, QStringLiteral("Overlays")},
        {Objects, QStringLiteral("Objects")},
        {Emoticons, QStringLiteral("Emoticons")},
        {Groups, QStringLiteral("Groups")},
        {LowerThirds, QStringLiteral("Lower Thirds")},
        {FaceMasks, QStringLiteral("Face Masks")},
        {SpeechBubbles, QStringLiteral("Speech Bubbles")},
        {Gifs, QStringLiteral("GIFS")},
    };
}
