/*
 * Shows one folder as a clickable path with a folder button and an optional delete button. A click
 * on the path or the folder button opens the directory dialog, and a new choice updates the text
 * and is reported with the old and the new path. Delete is merely reported; removing the row is
 * left to the listener. The path is held with native separators, and every comparison and signal
 * uses that form.
 */
#include "ui/settings/view/common/path.h"

#include "ui/common/color_table.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/iconed_button.h"
#include "ui/settings/view/common/path_parts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>

namespace ui::settings::view::common {

class Path::Impl : public QObject
{
public:
    Impl(Path* owner, QString const& initial)
        : owner(owner), pathButton(makePathTextButton(owner)), folderButton(makePathIconButton("common_folder", owner)),
          deleteButton(makePathIconButton("common_delete_hover", owner))
    {
        using namespace ui::common::types;
        folderButton->setCursor(Qt::PointingHandCursor);
        // Hidden until setEnabledDeletedButton(true); the folder button is visible from the start.
        deleteButton->hide();
        auto* const row = new QHBoxLayout(owner);
        row->setSpacing(8_dpx);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(pathButton, 1);
        row->addWidget(folderButton);
        row->addWidget(deleteButton);
        // Sets path and text without a signal, so building a row does not look like a user's
        // change.
        setPath(initial);

        connect(pathButton, &ui::controls::FlatButton::clicked, this, &Impl::chooseFolder);
        connect(folderButton, &ui::controls::IconedButton::clicked, this, &Impl::chooseFolder);
        connect(deleteButton, &ui::controls::IconedButton::clicked, this, [this] { emit this->owner->deleted(path); });
        // Without a theme manager the row keeps the look applied once below.
        if (auto* const manager = ui::common::themeManager())
            connect(manager, &ui::common::theme::ThemeManager::themeChanged, this, &Impl::onThemeChanged);
        onThemeChanged();
    }

    void setPath(QString const& value)
    {
        // On Windows "D:/Clips" is kept as "D:\Clips"; elsewhere the text stays as it is.
        path = QDir::toNativeSeparators(value);
        pathButton->setText(path);
    }

    void chooseFolder()
    {
        QString const chosen = QFileDialog::getExistingDirectory(
            owner, QCoreApplication::translate("SettingsDialog", "Open Directory"), path, QFileDialog::ShowDirsOnly);
        // Cancelling gives an empty string, and picking the current folder again counts as no
        // change. The choice is converted first, since path is already in native form.
        if (chosen.isEmpty() || QDir::toNativeSeparators(chosen) == path)
            return;
        // Copied before setPath() overwrites it; listeners look up the entry to replace by this
        // old value.
        QString const previous = path;
        setPath(chosen);
        emit owner->pathChanged(previous, path);
    }

    void onThemeChanged()
    {
        auto const theme = ui::common::currentTheme();
        if (!theme)
            return;
        applyPathTextTheme(pathButton);
        // A real path takes the pressed text colour, unlike the prompt of ChoosePathButton, which
        // takes the disabled one.
        pathButton->setTextColors(ui::common::ColorTable(theme->text().pressed(0)));
    }

    Path* const owner;
    ui::controls::FlatButton* const pathButton;
    ui::controls::IconedButton* const folderButton;
    ui::controls::IconedButton* const deleteButton;
    QString path;
};

Path::Path(QString const& path, QWidget* parent)
    : ui::settings::ViewWidget(parent), d(std::make_unique<Impl>(this, path))
{}

Path::~Path() = default;

QString Path::path() const
{
    return d->path;
}

void Path::setPath(QString const& path)
{
    // Emits no pathChanged(), so a caller that also wants the new path stored has to do that
    // itself.
    d->setPath(path);
}

void Path::setEnabledDeletedButton(bool enabled)
{
    d->deleteButton->setVisible(enabled);
}

void Path::setFolderButtonVisible(bool visible)
{
    d->folderButton->setVisible(visible);
}

QWidget* Path::pathButton() const
{
    return d->pathButton;
}

QWidget* Path::folderButton() const
{
    return d->folderButton;
}

QWidget* Path::deleteButton() const
{
    return d->deleteButton;
}

} // namespace ui::settings::view::common

#include "moc_path.cpp"
