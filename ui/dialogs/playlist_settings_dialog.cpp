/*
 * Wraps the playlist editor of one layer in a dialog with a title row, a close button and a
 * separator. The editor gets the layers facade and the layer's ID and does the editing itself; the
 * code here checks that the layer exists, lays out the frame and keeps its colours in step with
 * the theme. Callers go through the static function, which makes that check before it builds the
 * dialog and shows it.
 */
#include "ui/dialogs/playlist_settings_dialog.h"

#include "core/facade/facades.h"
#include "core/facade/layers.h"
#include "ui/common/color_table.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/iconed_button.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/separator.h"
#include "ui/video/playlist_widget.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <stdexcept>

namespace ui::dialogs {

// A QObject so that it can be the receiver of the theme connection: when it is destroyed with the
// dialog, the connection ends and queued calls still waiting are dropped.
class PlaylistSettingsDialog::Impl : public QObject
{
public:
    explicit Impl(QWidget* dialog) : dialog(dialog) {}

    // Without a theme the widgets keep the look they have. It uses the title and the separator, so
    // both must exist before the first call.
    void updateColors()
    {
        auto const theme = ui::common::currentTheme();
        if (!theme)
            return;
        title->setTextColor(theme->text().normal(0));
        title->setFont(theme->titleFont());
        dialog->update();
        separator->setFillColor(theme->backgroundDark());
        separator->update();
    }

    QWidget* const dialog;
    ui::controls::IconedButton* closeButton = nullptr;
    ui::controls::PlainText* title = nullptr;
    ui::controls::Separator* separator = nullptr;
    ui::video::PlaylistWidget* page = nullptr;
};

PlaylistSettingsDialog::PlaylistSettingsDialog(core::facade::Facades* core, int layerId)
    : DialogWidget(nullptr, true, ui::common::DialogWidgetIndents(-1, -1, -1, -1))
{
    // A dialog over no layer would have nothing to edit; showFor() asks first.
    if (!core || !core->layers().playlistSettings(layerId))
        throw std::invalid_argument("PlaylistSettingsDialog: no layer");
    d = std::make_unique<Impl>(this);

    d->closeButton = new ui::controls::IconedButton(QStringLiteral("header_close"), this);
    d->closeButton->setCursor(Qt::PointingHandCursor);
    d->closeButton->setToolTip(QCoreApplication::translate("Mix", "Close"));
    // Queued, so that the dialog closes only after the button's click handling has returned.
    connect(d->closeButton, &ui::controls::IconedButton::clicked, this, &PlaylistSettingsDialog::reject,
            Qt::QueuedConnection);

    d->title = new ui::controls::PlainText(this);

    // Made without a parent, like the separator below; adding them to the dialog's layout makes
    // them its children, and the dialog then deletes them.
    d->page = new ui::video::PlaylistWidget(nullptr);
    d->page->setLayer(&core->layers(), layerId);

    d->separator = new ui::controls::Separator(nullptr);
    d->separator->setFixedHeight(1_dpy);

    auto* const titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(13_dpx, 15_dpy, 13_dpx, 15_dpy);
    titleRow->setSpacing(0);
    titleRow->addWidget(d->title);
    // Takes the spare width, which keeps the title on the left and the close button on the right.
    titleRow->addStretch();
    auto* const closeBox = new QHBoxLayout;
    closeBox->setContentsMargins(0, 0, 0, 0);
    closeBox->addWidget(d->closeButton);
    titleRow->addLayout(closeBox);

    auto* const layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(titleRow);
    layout->addWidget(d->separator);
    layout->addWidget(d->page);

    d->title->setText(QCoreApplication::translate("PresetsTab", "Playlist Settings"));

    if (auto* const manager = ui::common::themeManager())
        connect(
            manager, &ui::common::theme::ThemeManager::themeChanged, d.get(), [this] { d->updateColors(); },
            Qt::QueuedConnection);
    // The signal reports only later changes, so the first colours are set here.
    d->updateColors();
}

PlaylistSettingsDialog::~PlaylistSettingsDialog() = default;

bool PlaylistSettingsDialog::showFor(core::facade::Facades* core, int layerId)
{
    // The same test as in the constructor, made first so that a missing layer gives false instead
    // of an exception.
    if (!core || !core->layers().playlistSettings(layerId))
        return false;
    PlaylistSettingsDialog dialog(core, layerId);
    dialog.showDialog(-1);
    return true;
}

} // namespace ui::dialogs

#include "moc_playlist_settings_dialog.cpp"
