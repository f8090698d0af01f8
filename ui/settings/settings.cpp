#include "ui/settings/settings.h"

namespace ui::settings {

namespace {

QString const pinnedFontsValue = QStringLiteral("pinned_fonts");
QString const skipExitDialogValue = QStringLiteral("skip_exit_dialog");

Settings* root = nullptr;

} // namespace

struct Settings::Impl
{
    QStringList pinnedFonts;
    bool skipExitDialog = false;
};

Settings::Settings() : d(std::make_unique<Impl>())
{
    initFromUIRoot(QStringLiteral("settings/ui_settings"));
}

Settings::~Settings() = default;

QStringList Settings::pinnedFonts() const
{
    return d->pinnedFonts;
}

void Settings::updatePinnedFont(QString const& fontName, bool pinned)
{
    bool const present = d->pinnedFonts.contains(fontName, Qt::CaseSensitive);
    if (pinned == present)
        return;
    if (pinned)
        d->pinnedFonts.append(fontName);
    else
        d->pinnedFonts.removeAll(fontName);
    save(true);
    emit pinnedFontChanged(fontName, pinned);
}

bool Settings::skipExitDialog() const
{
    return d->skipExitDialog;
}

void Settings::setSkipExitDialog(bool skip)
{
    d->skipExitDialog = skip;
    save(true);
}

void Settings::loadFromSettings()
{
    d->pinnedFonts = getValue(pinnedFontsValue, QVariant()).toStringList();
    d->skipExitDialog = getValue(skipExitDialogValue, false).toBool();
}

bool Settings::saveToSettings(bool full)
{
    if (!full)
        return true;
    bool const fonts = setValue(pinnedFontsValue, QVariant(d->pinnedFonts));
    bool const skip = setValue(skipExitDialogValue, d->skipExitDialog);
    return fonts && skip;
}

void initializeUISettings()
{
    if (!root)
        root = new Settings();
}

void deinitializeUISettings()
{
    if (!root)
        return;
    root->save(true);
    delete root;
    root = nullptr;
}

Settings* uiSettings()
{
    initializeUISettings();
    return root;
}

} // namespace ui::settings
