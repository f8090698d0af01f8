/*
 * Wraps one vertical FlatButton in a widget the size of an effect tile and passes its click on as
 * activated. The constructor makes the button and then runs updateTheme and retranslateUI, the
 * same two methods the public slots call later, so look and text are each set in one place.
 */
#include "ui/tools/effects/asset_store_thumbnail.h"

#include "ui/common/color_table.h"
#include "ui/common/theme/theme.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/flat_button.h"
#include "ui/helpers/widget_impl_base.h"
#include "ui/tools/effects/effect_thumbnail_size.h"

#include <QVBoxLayout>

namespace ui::tools::effects {

using ui::controls::FlatButton;

class AssetStoreThumbnail::Impl : public ui::WidgetImplBase
{
public:
    explicit Impl(AssetStoreThumbnail* owner)
    {
        button = new FlatButton(QStringLiteral("tools/effects/asset_store_thumbnail_icon"), 2_dpy, QString(), owner,
                                FlatButton::Custom);
        button->setObjectName(QStringLiteral("assetStoreButton"));
        button->setOrientation(Qt::Vertical);
        button->setFixedSize(effectThumbnailSize());
        // Queued, so the slots of activated run after the button's own click handling has
        // returned.
        connect(button, &FlatButton::clicked, owner, &AssetStoreThumbnail::activated, Qt::QueuedConnection);

        auto* const layout = new QVBoxLayout(owner);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(button, 0, Qt::AlignTop | Qt::AlignHCenter);

        // Both calls write to the button, so they come after it is made.
        updateTheme();
        retranslateUI();
    }

    // The store's own name, not translated.
    void retranslateUI() override { button->setText(QStringLiteral("Asset Store")); }

    void updateTheme() override
    {
        auto const theme = currentTheme();
        // Without a theme the button keeps its present look; the next call applies every setting
        // again.
        if (!theme)
            return;
        button->setEnabledBorder(false);
        button->setTextColors(theme->text());
        button->setFont(theme->textFont());
        button->setRoundingType(FlatButton::All);
        button->setRoundedRadius(6_dpx, FlatButton::All);
        button->setBackgroundColors(ui::common::ColorTable(theme->controls().normal(0)));
        button->update();
    }

    // A child of the tile, so it is deleted by the QWidget base destructor, after Impl is gone.
    FlatButton* button = nullptr;
};

AssetStoreThumbnail::AssetStoreThumbnail() : d(std::make_unique<Impl>(this)) {}

AssetStoreThumbnail::~AssetStoreThumbnail() = default;

void AssetStoreThumbnail::updateTheme()
{
    d->updateTheme();
}

void AssetStoreThumbnail::retranslate()
{
    d->retranslateUI();
}

} // namespace ui::tools::effects

#include "moc_asset_store_thumbnail.cpp"
