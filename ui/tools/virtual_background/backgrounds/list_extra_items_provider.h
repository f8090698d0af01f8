#pragma once

#include "ui/tools/virtual_background/backgrounds/i_background_info.h"
#include "ui/tools/virtual_background/backgrounds/i_list_item.h"

#include <QObject>
#include <QSize>

#include <memory>

namespace ui {
class LanguageChangeWatch;
}

namespace ui::tools::virtual_background::backgrounds {

// The two entries of the image list that are no file: "Transparent" (the layer's background made transparent) and
// "No Background" (the layer's own background, blurred), with their pictures at the thumbnail size and their names
// in the interface language. Interface thread only.
class ListExtraItemsProvider : public QObject
{
    Q_OBJECT

public:
    // The record of a fixed entry: no id, no file, no favourite mark, never removable.
    class BackgroundInfo : public IBackgroundInfo
    {
    public:
        explicit BackgroundInfo(BackgroundKind kind);

        QString id() const override;
        BackgroundKind kind() const override;
        bool isRemovable() const override;
        QString name() const override;
        bool canBeFavourite() const override;
        bool isFavourite() const override;
        QString filePath() const override;
        MediaType mediaType() const override;

        // nameChanged() only when the name changes.
        void setName(QString const& name);

    private:
        BackgroundKind const m_kind;
        QString m_name;
    };

    explicit ListExtraItemsProvider(QSize thumbnailSize, QObject* parent = nullptr);
    ~ListExtraItemsProvider() override;

    // "Transparent" first, "No Background" second.
    ListItems itemList() const;

private:
    void retranslate();

    std::shared_ptr<BackgroundInfo> m_transparent;
    std::shared_ptr<BackgroundInfo> m_noBackground;
    ListItems m_items;
    std::unique_ptr<ui::LanguageChangeWatch> m_language;
};

} // namespace ui::tools::virtual_background::backgrounds
