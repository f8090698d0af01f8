#include "ui/helpers/presentation_manager.h"

#include "libcore/misc/file_kinds.h"
#include "libcore/misc/urls.h"
#include "libcore/settings/types/source_type.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/player/player.h"
#include "libcore/video/player/playlist.h"
#include "libcore/video/presentation/presentation_control.h"
#include "libcore/video/presentation/presentation_explorer.h"
#include "libcore/video/source/info/presentation_info.h"
#include "ui/dialogs/warning_dialog.h"
#include "ui/helpers/file_dialog.h"
#include "ui/helpers/file_filters.h"
#include "ui/helpers/video_layer_watcher.h"
#include "ui/shortcuts/shortcut.h"

#include <QCoreApplication>
#include <QObject>

namespace ui::presentation {

namespace {

enum SlideKey
{
    previousSlideKey = 0,
    nextSlideKey = 1,
};

} // namespace

void showPresentationError(QString const&, int error)
{
    // The message is not shown: each text explains its error to the user itself.
    QString const text = presentationErrorText(error);
    if (!text.isNull())
        ui::dialogs::showWarningDialog(text);
}

QString presentationErrorText(int error)
{
    char const* text = nullptr;
    switch (error) {
    case 1:
        text = QT_TRANSLATE_NOOP("Presentation",
                                 "<strong>Vezmora was unable to start LibreOffice</strong><p>Please make sure that "
                                 "LibreOffice Impress is installed. For more information, please see <a "
                                 "href=\"<help_url>\">this guide</a></p>");
        break;
    case 2:
        text = QT_TRANSLATE_NOOP("Presentation",
                                 "<strong>Vezmora was unable to open the presentation</strong><p>Make sure that "
                                 "LibreOffice is up-to-date and the presentation you are trying to open is "
                                 "compatible with it. For more information, please see <a href=\"<help_url>\">this "
                                 "guide</a></p>");
        break;
    case 3:
        text = QT_TRANSLATE_NOOP("Presentation",
                                 "<strong>An unknown error occurred</strong><p>Please restart your machine and try "
                                 "again. For more information, please see <a href=\"<help_url>\">this guide</a></p>");
        break;
    case 4:
        text = QT_TRANSLATE_NOOP("Presentation",
                                 "<strong>Vezmora was unable to open the presentation</strong><p>Allow Vezmora to "
                                 "control other apps on the Automation tab in macOS System Preferences > Security & "
                                 "Privacy > Privacy and restart the Vezmora app. For more information, please see <a "
                                 "href=\"<help_url>\">this guide</a></p>");
        break;
    default:
        return QString();
    }
    return QCoreApplication::translate("Presentation", text)
        .replace(QStringLiteral("<help_url>"), core::misc::urls::presentationHelpPage());
}

class PresentationManager::Impl : public QObject
{
public:
    Impl(PresentationManager* owner, core::video::ICore* core)
        : owner(owner), core(core), watcher(core),
          previous(ui::shortcuts::prev_next_presentation_slide, previousSlideKey),
          next(ui::shortcuts::prev_next_presentation_slide, nextSlideKey)
    {
        connect(&previous, &ui::shortcuts::Shortcut::triggered, this, [this] { onPreviousSlide(); });
        connect(&next, &ui::shortcuts::Shortcut::triggered, this, [this] { onNextSlide(); });
        // Queued: the warning is modal, and its event loop must not run inside the conversion's own signals,
        // where the presentation that failed could be taken down under them.
        if (auto* const explorer = core ? core->presentationExplorer() : nullptr)
            connect(
                explorer, &core::video::presentation::PresentationExplorer::errorOccurred, this,
                [](QString const& path, core::video::presentation::Error error) {
                    showPresentationError(path, int(error));
                },
                Qt::QueuedConnection);
    }

    // The path of the presentation the selected layer plays; null when the selection plays none.
    QString currentPresentationPath() const
    {
        auto const layer = watcher.activeLayer();
        core::video::player::IPlayer* const player = layer ? layer->player() : nullptr;
        auto const playlist = player ? player->playlist() : nullptr;
        if (!playlist || !playlist->isItemExist(player->activatedItem()))
            return QString();
        auto const item = playlist->item(player->activatedItem());
        if (!item || item->type() != core::video::source::info::Type::Presentation)
            return QString();
        return item.staticCast<core::video::source::info::PresentationInfo>()->path();
    }

    // A slide key moves the control of the selected layer's presentation, which the video core's presentation
    // explorer holds while a source shows it; without one the keys change nothing.
    void onPreviousSlide() const { moveSlide(previousSlideKey); }
    void onNextSlide() const { moveSlide(nextSlideKey); }
    void moveSlide(SlideKey key) const
    {
        QString const path = currentPresentationPath();
        if (path.isNull() || !core || !core->presentationExplorer())
            return;
        auto const control = core->presentationExplorer()->presentation(path);
        if (!control)
            return;
        if (key == previousSlideKey)
            control->previousSlide();
        else
            control->nextSlide();
    }

    PresentationManager* owner;
    core::video::ICore* core;
    ui::helpers::VideoLayerWatcher watcher;
    ui::shortcuts::Shortcut previous;
    ui::shortcuts::Shortcut next;
};

PresentationManager::PresentationManager(core::video::ICore* core) : d(std::make_unique<Impl>(this, core)) {}

PresentationManager::~PresentationManager() = default;

QStringList PresentationManager::getPathsUsingExplorer(QWidget* parent) const
{
    return ui::helpers::openFilesDialog(ui::helpers::FileKind::Presentations, ui::helpers::openPresentationFilter(),
                                        parent);
}

void PresentationManager::createSource(QStringList const& paths, core::video::layer::ILayer* layer)
{
    if (paths.isEmpty() || !layer || !layer->player())
        return;
    auto const playlist = layer->player()->playlist();
    if (!playlist)
        return;
    for (QString const& path : paths) {
        if (core::misc::isPresentation(path))
            playlist->pushSource(QSharedPointer<core::video::source::info::PresentationInfo>::create(path));
    }
}

void PresentationManager::createSourceUsingExplorer(QWidget* parent, core::video::layer::ILayer* layer)
{
    createSource(getPathsUsingExplorer(parent), layer);
}

} // namespace ui::presentation
