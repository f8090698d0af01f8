#pragma once

#include "libcore/settings/types/effect_hash.h"

#include <QImage>
#include <QString>

#include <map>
#include <vector>

class QDataStream;

namespace core::video::effects {

enum CategoryType : std::int32_t
{
    NoCategory = -1,
    Filters = 0,
    Distortions = 1,
    FaceAccessories = 2,
    Backgrounds = 3,
    Borders = 4,
    Overlays = 5,
    Objects = 6,
    Emoticons = 7,
    Groups = 8,
    LowerThirds = 9,
    FaceMasks = 10,
    SpeechBubbles = 11,
    Gifs = 12,
};

// The display name ("GIFS" for Gifs); a null string for a value outside 0 to 12.
QString categoryName(CategoryType category);
// The first category whose name equals the text ignoring case; std::runtime_error "Unknown category name." when
// none does.
CategoryType categoryTypeByName(QString const& name);
bool isCategoryTypeExists(CategoryType category);
// 0 to 12 in ascending order.
std::vector<CategoryType> const& allCategories();

QDataStream& operator<<(QDataStream& stream, CategoryType category);
QDataStream& operator>>(QDataStream& stream, CategoryType& category);

// The kinds of image file that can become an effect package.
enum ExtensionCustomEffects : std::int32_t
{
    Png = 0,
    Gif = 1,
    Apng = 2,
    Webp = 3,
    Jpg = 4,
    Unsupported = 5,
};

// By the bare suffix, ignoring case.
ExtensionCustomEffects extensionType(QString const& suffix);

// The description of one effect file.
struct Info
{
    EffectHash hash;
    QString path;
    QByteArray data;
    QString format;
    CategoryType category = Filters;
    QString name;
    QString authors;
    QImage defaultThumbnail;
    QString subcategory;
    std::int32_t effectPackId = -1;
    std::int32_t foreignId = -1;
};

} // namespace core::video::effects

// The value-to-name table behind categoryName and categoryTypeByName.
std::map<core::video::effects::CategoryType, QString> categoryNames();
