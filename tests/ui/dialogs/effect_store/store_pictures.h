#pragma once

// Pictures of the store window in both built-in themes, for a person to look at: the store's page as the local
// store serves it, and the failure page. The 100 % and 200 % sheets are two programs of the folder.

#include "tests/support/pictures.h"
#include "tests/ui/dialogs/effect_store/store_fixture.h"
#include "tests/ui/legibility.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/common/types/dpi.h"

namespace effect_store_test {

class StorePictures : public StoreTest
{
protected:
    void keep(QString const& name)
    {
        settle(100);
        test_support::keepPicture(dialog->window()->grab().toImage(), name);
    }

    void drawAll(QString const& scale)
    {
        using ui::common::types::DPIX;
        using ui::common::types::DPIY;
        for (auto const& theme : test_support::standardThemes()) {
            application->themeManager()->load(ui::common::theme::standardThemePath(theme.theme));
            settle(100);
            QString const suffix = QStringLiteral("_%1_%2").arg(QLatin1String(theme.name), scale);
            dialog = std::make_unique<EffectStoreDialog>(&core()->effects());
            ASSERT_TRUE(loadAndWait(at(QStringLiteral("/gone")), EffectStore::FailurePageId));
            dialog->window()->resize(int(DPIX(720)), int(DPIY(520)));
            keep(QStringLiteral("effect_store_failure") + suffix);
            ASSERT_TRUE(loadAndWait(start(), EffectStore::WebViewId));
            keep(QStringLiteral("effect_store_page") + suffix);
            dialog.reset();
        }
    }
};

} // namespace effect_store_test
