/*
 * Lays a stretching text button and a folder button side by side and turns a click on either into
 * the owner's one clicked() signal, so a listener cannot tell which was pressed. The constructor
 * applies theme and text itself through updateTheme() and retranslateUI(), the same overrides that
 * serve later changes.
 */
#include "ui/settings/view/common/choose_path_button.h"

#include "ui/common/color_table.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/iconed_button.h"
#include "ui/helpers/widget_impl_base.h"
#include "ui/settings/view/common/path_parts.h"

#include <QCoreApplication>
#include <QHBoxLayout>

namespace ui::settings::view::common {

class ChoosePathButton::Impl : public ui::WidgetImplBase
{
public:
    // Both buttons get the owner as parent, so Qt deletes them with it and Impl holds plain
    // pointers.
    explicit Impl(ChoosePathButton* owner)
        : textButton(makePathTextButton(owner)), folderButton(makePathIconButton("common_folder", owner))
    {
        using namespace ui::common::types;
        folderButton->setCursor(Qt::PointingHandCursor);
        auto* const row = new QHBoxLayout(owner);
        row->setSpacing(8_dpx);
        row->setContentsMargins(0, 0, 0, 0);
        // Stretch 1 gives the text button the spare width; the folder button has stretch 0.
        row->addWidget(textButton, 1);
        row->addWidget(folderButton);
        connect(textButton, &ui::controls::FlatButton::clicked, owner, &ChoosePathButton::clicked);
        connect(folderButton, &ui::controls::IconedButton::clicked, owner, &ChoosePathButton::clicked);
        // Called from the constructor, these resolve to Impl's own versions, which need both
        // buttons to exist already.
        updateTheme();
        retranslateUI();
    }

    void updateTheme() override
    {
        auto const theme = ui::common::currentTheme();
        // Without a theme the button keeps the look it has.
        if (!theme)
            return;
        applyPathTextTheme(textButton);
        // The prompt reads like a placeholder.
        textButton->setTextColors(ui::common::ColorTable(theme->text().disabled(0)));
    }

    void retranslateUI() override
    {
        textButton->setText(QCoreApplication::translate("SettingsDialog", "Choose a location"));
    }

    ui::controls::FlatButton* const textButton;
    ui::controls::IconedButton* const folderButton;
};

ChoosePathButton::ChoosePathButton(QWidget* parent) : QWidget(parent), d(std::make_unique<Impl>(this)) {}

ChoosePathButton::~ChoosePathButton() = default;

QString ChoosePathButton::text() const
{
    return d->textButton->text();
}

QWidget* ChoosePathButton::textButton() const
{
    return d->textButton;
}

QWidget* ChoosePathButton::folderButton() const
{
    return d->folderButton;
}

} // namespace ui::settings::view::common

#include "moc_choose_path_button.cpp"
