/*
 * Connects the slide keys, the file dialog and the presentation engine's errors to the facades. A
 * key press goes through a Shortcut to moveSlide and on to the selected layer; chosen paths go
 * through createSource to the layer given by the caller. Errors arrive as a signal from the
 * sources facade and end in a modal warning whose text presentationErrorText picks by number. The
 * manager holds no list of presentations itself.
 */
#include "ui/helpers/presentation_manager.h"

#include "core/facade/facades.h"
#include "core/facade/layers.h"
#include "core/facade/sources.h"
#include "libcore/misc/urls.h"
#include "ui/dialogs/warning_dialog.h"
#include "ui/helpers/file_dialog.h"
#include "ui/helpers/file_filters.h"
#include "ui/shortcuts/shortcut.h"

#include <QCoreApplication>
#include <QObject>

namespace ui::presentation {

namespace {

// Both shortcuts are created with the same ID and differ only in this number, so the values are
// part of how they are set up and can not be renumbered freely.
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
    // A null text marks an error number without a warning, so the test is isNull.
    if (!text.isNull())
        ui::dialogs::showWarningDialog(text);
}

QString presentationErrorText(int error)
{
    char const* text = nullptr;
    switch (error) {
    case 1:
        // QT_TRANSLATE_NOOP only marks the literal for the translation tools; the lookup happens
        // once, after the switch. The context has to be the same string in both places or the
        // translation is not found.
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
    // The address is put in after translating, because the lookup needs the text exactly as
    // marked. A translation must therefore keep the <help_url> placeholder, or its link stays
    // without the address.
    return QCoreApplication::translate("Presentation", text)
        .replace(QStringLiteral("<help_url>"), core::misc::urls::presentationHelpPage());
}

// A QObject so that it can be the context of the connections below: they end with it, and no key
// press or error is handled for a manager that is gone.
class PresentationManager::Impl : public QObject
{
public:
    Impl(core::facade::Facades* core, ui::shortcuts::AppShortcutManager* shortcuts)
        : core(core), previous(shortcuts, ui::shortcuts::prev_next_presentation_slide, previousSlideKey),
          next(shortcuts, ui::shortcuts::prev_next_presentation_slide, nextSlideKey)
    {
        connect(&previous, &ui::shortcuts::Shortcut::triggered, this, [this] { moveSlide(previousSlideKey); });
        connect(&next, &ui::shortcuts::Shortcut::triggered, this, [this] { moveSlide(nextSlideKey); });
        // The facade reports the engine's errors queued: the warning is modal, and its event loop must not run
        // inside the conversion's own signals, where the presentation that failed could be taken down under them.
        if (core)
            connect(&core->sources(), &core::facade::Sources::presentationFailed, this,
                    [](QString const& path, int error) { showPresentationError(path, error); });
    }

    // A slide key moves the presentation the selected layer plays; without one the keys change nothing.
    void moveSlide(SlideKey key) const
    {
        if (!core)
            return;
        core::facade::Layers& layers = core->layers();
        // Asked for at each key press, so the keys follow the selection. The ID is handed on as it
        // is.
        int const layer = layers.selectedLayer();
        if (key == previousSlideKey)
            layers.previousSlide(layer);
        else
            layers.nextSlide(layer);
    }

    // Not owned: the facades have to outlive this object, since the keys and createSource use the
    // pointer later. Null is allowed and tested before each use.
    core::facade::Facades* const core;
    ui::shortcuts::Shortcut previous;
    ui::shortcuts::Shortcut next;
};

PresentationManager::PresentationManager(core::facade::Facades* core, ui::shortcuts::AppShortcutManager* shortcuts)
    : d(std::make_unique<Impl>(core, shortcuts))
{}

PresentationManager::~PresentationManager() = default;

QStringList PresentationManager::getPathsUsingExplorer(QWidget* parent) const
{
    return ui::helpers::openFilesDialog(ui::helpers::FileKind::Presentations, ui::helpers::openPresentationFilter(),
                                        parent);
}

bool PresentationManager::createSource(QStringList const& paths, int layerId)
{
    // Without facades this is false before any layer is touched.
    return d->core && d->core->layers().addPresentations(layerId, paths);
}

bool PresentationManager::createSourceUsingExplorer(QWidget* parent, int layerId)
{
    // The dialog runs first and the layer is looked up only afterwards, so a layer removed while
    // it was open gives false. An empty list from the dialog gives false as well.
    return createSource(getPathsUsingExplorer(parent), layerId);
}

} // namespace ui::presentation
