/*
 * Builds the two fixed entries of the background list once and keeps them for the life of the
 * provider. Both records have an empty id and path, so kind() is what tells them apart. The names
 * live in the records: a language change rewrites them there, and the list items read them
 * through, so no item has to be rebuilt.
 */
#include "ui/tools/virtual_background/backgrounds/list_extra_items_provider.h"

#include "ui/helpers/language_change_watch.h"
#include "ui/tools/virtual_background/backgrounds/list_item.h"

#include <QCoreApplication>
#include <QImage>
#include <QPixmap>

namespace ui::tools::virtual_background::backgrounds {

namespace {

// Stretches the picture to exactly the given size without keeping its proportions: 200 by 100
// asked for at 90 by 90 comes out 90 by 90. A picture that cannot be loaded leaves the entry with
// an empty pixmap.
std::shared_ptr<ListItem> makeItem(std::shared_ptr<IBackgroundInfo> info, QString const& picture, QSize size)
{
    auto item = std::make_shared<ListItem>(std::move(info));
    QImage const image(picture);
    item->setThumbnail(QPixmap::fromImage(image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    return item;
}

} // namespace

ListExtraItemsProvider::BackgroundInfo::BackgroundInfo(BackgroundKind kind) : m_kind(kind) {}

QString ListExtraItemsProvider::BackgroundInfo::id() const
{
    return QString();
}

BackgroundKind ListExtraItemsProvider::BackgroundInfo::kind() const
{
    return m_kind;
}

bool ListExtraItemsProvider::BackgroundInfo::isRemovable() const
{
    return false;
}

QString ListExtraItemsProvider::BackgroundInfo::name() const
{
    return m_name;
}

bool ListExtraItemsProvider::BackgroundInfo::canBeFavourite() const
{
    return false;
}

bool ListExtraItemsProvider::BackgroundInfo::isFavourite() const
{
    return false;
}

QString ListExtraItemsProvider::BackgroundInfo::filePath() const
{
    return QString();
}

MediaType ListExtraItemsProvider::BackgroundInfo::mediaType() const
{
    return MediaType::None;
}

void ListExtraItemsProvider::BackgroundInfo::setName(QString const& name)
{
    if (m_name == name)
        return;
    m_name = name;
    emit nameChanged();
}

ListExtraItemsProvider::ListExtraItemsProvider(QSize thumbnailSize, QObject* parent)
    : QObject(parent), m_transparent(std::make_shared<BackgroundInfo>(BackgroundKind::Transparent)),
      m_noBackground(std::make_shared<BackgroundInfo>(BackgroundKind::NoBackground))
{
    m_items.push_back(
        makeItem(m_transparent, QStringLiteral(":images/tools/virtual_background/Transparent.png"), thumbnailSize));
    m_items.push_back(
        makeItem(m_noBackground, QStringLiteral(":images/tools/virtual_background/NoBackground.png"), thumbnailSize));
    // The callback uses the two records. m_language is declared after them and so is destroyed
    // before them.
    m_language = std::make_unique<ui::LanguageChangeWatch>([this] { retranslate(); });
    // The records are made without a name; this gives them their first one.
    retranslate();
}

ListExtraItemsProvider::~ListExtraItemsProvider() = default;

ListItems ListExtraItemsProvider::itemList() const
{
    return m_items;
}

void ListExtraItemsProvider::retranslate()
{
    m_transparent->setName(QCoreApplication::translate("Chromakey", "Transparent"));
    m_noBackground->setName(QCoreApplication::translate("VirtualBackground", "No Background"));
}

} // namespace ui::tools::virtual_background::backgrounds

#include "moc_list_extra_items_provider.cpp"
