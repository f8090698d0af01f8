/*
 * Gives the interface one access point, app(), to the top-level objects, and provides the font
 * lists and font registration used to draw it. Application holds almost no logic: its calls go to
 * an Impl, whose fields the getters read and whose virtual methods do the work. The default
 * constructor picks LightImpl, which fills the fields from what it builds and from what the
 * setters hand over. A field stays null until one of those has happened, so callers have to expect
 * null from the getters. The file-level instance pointer is set before building starts and cleared
 * after the Impl is gone, so code run from either phase can still call app().
 */
#include "ui/application.h"

#include "libcore/feature/feature_manager.h"
#include "libcore/feature/ui_feature_manager.h"
#include "libcore/log/log_wrapper.h"
#include "ui/application_p.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/platform/notifications/notification_manager.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QString>

namespace ui {

namespace {

// Not an owning pointer: the constructor and setApplicationInstance() set it, and the destructor
// clears it.
Application* instance = nullptr;

// What widget tests get: the fonts and the theme manager, the desktop notifications on first use, and the engine
// root a test hands over.
class LightImpl : public Application::Impl
{
public:
    explicit LightImpl(Application* owner) : Impl(owner) {}

    void build() override
    {
        // Font registration needs a running QGuiApplication, so that must exist before this object
        // is made. The returned ids are dropped, which leaves the fonts registered until the
        // program's end.
        registerFonts(themeFontFiles());
        ownThemeManager = std::make_unique<common::theme::ThemeManager>();
        // The base holds a plain pointer beside the owning one here, because
        // Application::themeManager() reads the base field.
        themeManager = ownThemeManager.get();
    }

    // This setter and the ones below keep only the pointer, so whoever made the object must keep
    // it alive or hand over null before deleting it.
    void setWindow(main::MainWindow* made) override { window = made; }
    void setCoachPopupManager(coach_popups::CoachPopupManager* manager) override { coachPopups = manager; }
    void setEffectStoreDialog(dialogs::effects::EffectStoreDialog* dialog) override { effectStore = dialog; }
    void setVideoOverlay(dialogs::video_overlay::Overlay* overlay) override { videoOverlay = overlay; }
    void setProjectManagers(project::ExportManager* exporter, project::ImportManager* importer) override
    {
        exportManager = exporter;
        importManager = importer;
    }

    platform::NotificationManager* notificationManager() override
    {
        // It reaches the session bus as it is made, which most widget tests never need.
        if (!ownNotifications) {
            ownNotifications = std::make_unique<platform::NotificationManager>();
            notifications = ownNotifications.get();
        }
        return notifications;
    }

private:
    // Both owners are destroyed before the Impl base, the notifications first. The base's plain
    // pointers to them dangle from then on, so an Impl destructor must not follow them.
    std::unique_ptr<common::theme::ThemeManager> ownThemeManager;
    std::unique_ptr<platform::NotificationManager> ownNotifications;
};

} // namespace

// Replaces what app() answers without touching the previous object or taking ownership of the new
// one.
void setApplicationInstance(Application* application)
{
    instance = application;
}

QStringList applicationFontFiles()
{
    QStringList files;
    // Joins prefix, face and extension: ":/fonts/Coda/Coda-" with "ExtraBold" gives
    // ":/fonts/Coda/Coda-ExtraBold.ttf".
    auto const add = [&files](char const* prefix, std::initializer_list<char const*> faces) {
        for (char const* face : faces)
            files << QString::fromLatin1(prefix) + QString::fromLatin1(face) + QStringLiteral(".ttf");
    };
    add(":/fonts/Roboto/Roboto-", {"Black", "BlackItalic", "Bold", "BoldItalic", "Italic", "Light", "LightItalic",
                                   "Medium", "MediumItalic", "Regular", "Thin", "ThinItalic"});
    add(":/fonts/Roboto_Condensed/RobotoCondensed-",
        {"Bold", "BoldItalic", "Italic", "Light", "LightItalic", "Regular"});
    // Added directly because the helper appends ".ttf" and this face is an ".otf".
    files << QStringLiteral(":/fonts/Bebas_Neue/BebasNeue-Regular.otf");
    add(":/fonts/Cabin_Sketch/CabinSketch-", {"Bold", "Regular"});
    add(":/fonts/Coda/Coda-", {"ExtraBold", "Regular"});
    add(":/fonts/Patua_One/PatuaOne-", {"Regular"});
    add(":/fonts/Poppins/Poppins-",
        {"BoldItalic", "ExtraBold", "ExtraBoldItalic", "ExtraLight", "ExtraLightItalic", "Italic", "Light",
         "LightItalic", "Medium", "MediumItalic", "Regular", "SemiBold", "SemiBoldItalic", "Thin", "ThinItalic"});
    add(":/fonts/Sniglet/Sniglet-", {"ExtraBold", "Regular"});
    return files;
}

// A subset of applicationFontFiles(): five Roboto faces, the ones LightImpl registers.
QStringList themeFontFiles()
{
    return {QStringLiteral(":/fonts/Roboto/Roboto-Thin.ttf"), QStringLiteral(":/fonts/Roboto/Roboto-Light.ttf"),
            QStringLiteral(":/fonts/Roboto/Roboto-Regular.ttf"), QStringLiteral(":/fonts/Roboto/Roboto-Medium.ttf"),
            QStringLiteral(":/fonts/Roboto/Roboto-Italic.ttf")};
}

// Returns one id per file, in the order given, with -1 for a file that is missing or unreadable.
// Neither case stops the loop, so the ids can be matched to the files by index.
QList<int> registerFonts(QStringList const& files)
{
    QList<int> ids;
    QStringList missing;
    QStringList unreadable;
    for (QString const& file : files) {
        int id = -1;
        // addApplicationFont() answers -1 for an absent file as well as for a broken one. Checking
        // existence first keeps them apart: absent files are logged as information, broken ones as
        // a warning.
        if (!QFile::exists(file))
            missing << file;
        else if ((id = QFontDatabase::addApplicationFont(file)) < 0)
            unreadable << file;
        ids << id;
    }
    // One record for all the faces this build does not carry: their families, each with its number of faces.
    if (!missing.isEmpty()) {
        // Parallel lists: faces[i] counts the missing files of families[i], so both must grow
        // together.
        QStringList families;
        QList<int> faces;
        for (QString const& file : missing) {
            // The family is the name of the file's folder:
            // ":/fonts/Bebas_Neue/BebasNeue-Regular.otf" has the path ":/fonts/Bebas_Neue", whose
            // last part becomes "Bebas Neue".
            QString const family =
                QFileInfo(QFileInfo(file).path()).fileName().replace(QLatin1Char('_'), QLatin1Char(' '));
            int const at = families.indexOf(family);
            if (at < 0) {
                families << family;
                faces << 1;
            } else {
                ++faces[at];
            }
        }
        QStringList named;
        // With both Coda files missing, this yields "Coda (2)".
        for (int i = 0; i < families.size(); ++i)
            named << QStringLiteral("%1 (%2)").arg(families[i]).arg(faces[i]);
        VZ_LOG(P7::Info, vz::log::Channel::App)
            << missing.size()
            << " faces of the program's fonts are not part of this build (no free copy of "
               "them is packaged for this system), text set in them is drawn in another "
               "font: "
            << named.join(QStringLiteral(", "));
    }
    if (!unreadable.isEmpty()) {
        VZ_LOG(P7::Warning, vz::log::Channel::App)
            << "Font files that Qt cannot read, left out: " << unreadable.join(QStringLiteral(", "));
    }
    return ids;
}

Application::Application() : d(std::make_unique<LightImpl>(this))
{
    // Set before build(), so that anything made there can already reach this object through app().
    instance = this;
    d->build();
}

Application::~Application()
{
    // Teardown runs while d and instance are both still valid, so code it calls can use app() and
    // its getters.
    d->teardown();
    // reset() empties d before it deletes the Impl. While the Impl is being destroyed app() still
    // answers this object, but d is already null, which is why coachPopupManager() and
    // eventFilter() test it.
    d.reset();
    // Another application may have taken the place meanwhile: if A is made, then B, destroying A
    // leaves app() answering B.
    if (instance == this)
        instance = nullptr;
}

// The value is passed on without a range check, so the Impl has to cope with whatever comes.
void Application::setMode(Mode mode)
{
    d->setMode(mode);
}

Application::Mode Application::getMode() const
{
    return d->mode;
}

core::facade::Facades* Application::core() const
{
    return d->engine;
}

void Application::setCore(core::facade::Facades* root)
{
    d->setCore(root);
}

void Application::setWindow(main::MainWindow* window)
{
    d->setWindow(window);
}

main::MainWindow* Application::window() const
{
    return d->window;
}

// Goes through an Impl method rather than a field, since the first call may have to make the
// object; that is also why this getter is not const.
main::MainMenuController* Application::mainMenu()
{
    return d->mainMenu();
}

presentation::PresentationManager* Application::presentationManager() const
{
    return d->presentationManager;
}

shortcuts::AppShortcutManager* Application::shortcutManager() const
{
    return d->shortcutManager;
}

common::theme::ThemeManager* Application::themeManager() const
{
    return d->themeManager;
}

// Can create the manager although it is const: constness stops at the unique_ptr and does not
// reach the Impl. In the light object the first call makes it and later calls return the same one.
platform::NotificationManager* Application::notificationManager() const
{
    return d->notificationManager();
}

// Read from the global feature manager, not from the Impl, so the answer does not depend on
// setCore().
core::feature::IHiddenFeatures const* Application::hiddenFeatures() const
{
    return core::feature::manager()->uiFeatureManager()->hiddenFeatures();
}

dialogs::video_overlay::Overlay* Application::videoOverlay() const
{
    return d->videoOverlay;
}

void Application::setVideoOverlay(dialogs::video_overlay::Overlay* overlay)
{
    d->setVideoOverlay(overlay);
}

dialogs::overlay::Tools* Application::overlay() const
{
    return d->tools;
}

dialogs::effects::EffectStoreDialog* Application::effectStoreDialog() const
{
    return d->effectStore;
}

void Application::setEffectStoreDialog(dialogs::effects::EffectStoreDialog* dialog)
{
    d->setEffectStoreDialog(dialog);
}

im::ImWindow* Application::imWindow() const
{
    return d->imWindow;
}

im::ImPopupNotificationPresenter* Application::imPopupNotificationPresenter() const
{
    return d->imPopupPresenter;
}

desktop::drawing::Manager* Application::desktopDrawingManager() const
{
    return d->desktopDrawing;
}

project::ExportManager* Application::exportManager() const
{
    return d->exportManager;
}

project::ImportManager* Application::importManager() const
{
    return d->importManager;
}

void Application::setProjectManagers(project::ExportManager* exporter, project::ImportManager* importer)
{
    d->setProjectManagers(exporter, importer);
}

// Answers null instead of failing when called while the Impl is being destroyed.
coach_popups::CoachPopupManager* Application::coachPopupManager() const
{
    return d ? d->coachPopups : nullptr;
}

void Application::setCoachPopupManager(coach_popups::CoachPopupManager* manager)
{
    d->setCoachPopupManager(manager);
}

void Application::showFullscreenDialog()
{
    d->showFullscreenDialog();
}

void Application::exit()
{
    // Only tells the running event loop to return; control comes back to the caller, and without a
    // running loop the call does nothing.
    QCoreApplication::exit(0);
}

bool Application::eventFilter(QObject* watched, QEvent* event)
{
    // Events can still arrive while the Impl is being destroyed, when d is null. Whatever
    // filterEvent() does, the result comes from QObject::eventFilter(), which returns false, so
    // the event goes on to its receiver.
    if (d)
        d->filterEvent(watched, event);
    return QObject::eventFilter(watched, event);
}

Application* app()
{
    return instance;
}

} // namespace ui

#include "moc_application.cpp"
