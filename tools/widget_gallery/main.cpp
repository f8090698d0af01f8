// The widget gallery: one of each control of the widget library in each of its looks, in the shipped themes, laid
// out on pages. With --out it writes a PNG and a manifest per page and ends; without it shows the pages in a window.

#include "tools/widget_gallery/gallery.h"

#include "libcore/misc/leak_check_gl_driver.h"
#include "ui/application.h"
#include "ui/common/svg_icon/svg_icon_renderer.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/helpers/animation/animation_manager.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QLabel>
#include <QScrollArea>
#include <QTabWidget>
#include <QTemporaryDir>

namespace {

using namespace tools::widget_gallery;

// An empty out chooses the window and an empty pages lets all pages through. themes has no such
// meaning for empty: run() would loop over nothing, so main() fills in both names before the call.
struct Options
{
    QString out;
    int scale = 100;
    QStringList themes;
    QStringList pages;
};

// The settings the interface saves (the chosen theme among them) go to a folder of the run's own, so that showing
// the gallery does not change the user's theme. The X display's key stays where it was found.
void useOwnHome(QTemporaryDir const& home)
{
    // Read before HOME is replaced further down. With HOME at /home/user the key is looked for in
    // /home/user/.Xauthority; a XAUTHORITY that is already set wins.
    QByteArray const oldHome = qgetenv("HOME");
    if (qEnvironmentVariableIsEmpty("XAUTHORITY") && !oldHome.isEmpty())
        qputenv("XAUTHORITY", oldHome + "/.Xauthority");
    qputenv("HOME", QFile::encodeName(home.path()));
    // These three take precedence over HOME wherever they are set, so replacing HOME alone would
    // still lead to the user's folders in a session that exports them.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home.filePath(QStringLiteral("cache"))));
}

// The interface scales by its own DPI units, which follow the screen's logical DPI: the scale is set through it
// before the application reads the screen.
int scaleFromArguments(int argc, char** argv)
{
    // The arguments are walked by hand because the command line parser needs a QApplication, and
    // that reads the DPI when it is made. Both forms are taken: "--scale 200" from the next
    // argument, "--scale=200" by cutting the first 8 characters. A text that is no number gives 0,
    // which main() refuses.
    for (int i = 1; i < argc; ++i) {
        QByteArray const argument(argv[i]);
        if (argument == "--scale" && i + 1 < argc)
            return QByteArray(argv[i + 1]).toInt();
        if (argument.startsWith("--scale="))
            return argument.mid(8).toInt();
    }
    return 100;
}

// Gives an empty path for a name that is neither standard theme; switchTheme() tells an unknown
// name by that.
QString themePath(QString const& name)
{
    using ui::common::theme::StandardTheme;
    for (StandardTheme const theme : {StandardTheme::night, StandardTheme::day})
        if (ui::common::theme::standardThemeName(theme) == name)
            return ui::common::theme::standardThemePath(theme);
    return QString();
}

bool switchTheme(QString const& name)
{
    QString const path = themePath(name);
    if (path.isEmpty()) {
        qWarning("unknown theme %s", qPrintable(name));
        return false;
    }
    ui::app()->themeManager()->load(path);
    // The result is judged by what is current after the load: a missing theme or one with another
    // name counts as failed, so no page is pictured in the wrong colours under this name.
    auto const theme = ui::app()->themeManager()->currentTheme();
    if (!theme || theme->name() != name) {
        qWarning("the theme %s did not load", qPrintable(name));
        return false;
    }
    return true;
}

int run(Options const& options)
{
    QString const scale = QString::number(options.scale);
    // A null viewer means the pages go to files; the rest of the function tests this pointer and
    // not the option.
    QTabWidget* viewer = options.out.isEmpty() ? new QTabWidget() : nullptr;
    if (!options.out.isEmpty() && !QDir().mkpath(options.out)) {
        qWarning("cannot make the folder %s", qPrintable(options.out));
        return 1;
    }
    for (QString const& theme : options.themes) {
        // Must come before the pages are rendered: controls such as the themed texts read their
        // colour once, when they are made.
        if (!switchTheme(theme))
            return 1;
        for (Page const& page : pages()) {
            if (!options.pages.isEmpty() && !options.pages.contains(page.name))
                continue;
            RenderedPage const rendered = renderPage(page, theme, options.scale);
            // For example "buttons-standard-night-100": it titles the tab, and the PNG and the
            // manifest share it.
            QString const name = page.name + QLatin1Char('-') + theme + QLatin1Char('-') + scale;
            if (viewer) {
                auto* const label = new QLabel();
                label->setPixmap(QPixmap::fromImage(rendered.image));
                auto* const area = new QScrollArea();
                // The area takes over the label and the tab widget takes over the area, so
                // deleting the viewer frees them all.
                area->setWidget(label);
                viewer->addTab(area, name);
                continue;
            }
            QDir const folder(options.out);
            if (!rendered.image.save(folder.filePath(name + QStringLiteral(".png")))) {
                qWarning("cannot write %s.png", qPrintable(name));
                return 1;
            }
            QJsonObject manifest = rendered.manifest;
            manifest.insert(QStringLiteral("image"), name + QStringLiteral(".png"));
            QFile file(folder.filePath(name + QStringLiteral(".json")));
            if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(manifest).toJson()) < 0) {
                qWarning("cannot write %s.json", qPrintable(name));
                return 1;
            }
        }
    }
    if (!viewer)
        return 0;
    viewer->setWindowTitle(QStringLiteral("Vezmora widget gallery"));
    viewer->resize(1200, 800);
    viewer->show();
    int const code = QApplication::exec();
    // Deleted here, while the ui::Application that main() made for this call still exists.
    delete viewer;
    return code;
}

} // namespace

int main(int argc, char** argv)
{
    // Declared first so that it is destroyed last: the folder is removed after the application
    // that writes to it is gone.
    QTemporaryDir home;
    if (home.isValid())
        useOwnHome(home);
    int const scale = scaleFromArguments(argc, argv);
    // The 0 of an unreadable number ends here too. The code 2 tells a wrong argument from the 1 of
    // a failed run.
    if (scale != 100 && scale != 200) {
        qWarning("--scale is 100 or 200");
        return 2;
    }
    qputenv("QT_FONT_DPI", QByteArray::number(dpiForScale(scale)));
    // With no display to connect to, the offscreen plugin lets the PNGs be made all the same. A
    // platform the caller has named is left alone.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication application(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Shows every control of the widget library in each of its looks"));
    parser.addHelpOption();
    QCommandLineOption const out(QStringLiteral("out"), QStringLiteral("Write the pages' PNGs and manifests there."),
                                 QStringLiteral("folder"));
    // Its value was already read by scaleFromArguments(). It is declared again for the help text,
    // and because process() ends the program on an option it does not know.
    QCommandLineOption const scaleOption(QStringLiteral("scale"), QStringLiteral("100 or 200 (percent)."),
                                         QStringLiteral("percent"), QStringLiteral("100"));
    QCommandLineOption const theme(QStringLiteral("theme"),
                                   QStringLiteral("standard-night or standard-day; both when not given."),
                                   QStringLiteral("name"));
    QCommandLineOption const page(QStringLiteral("page"), QStringLiteral("Only this page; every page when not given."),
                                  QStringLiteral("name"));
    parser.addOptions({out, scaleOption, theme, page});
    parser.process(application);

    Options options;
    options.out = parser.value(out);
    options.scale = scale;
    options.themes = parser.values(theme);
    if (options.themes.isEmpty())
        options.themes = QStringList{QStringLiteral("standard-night"), QStringLiteral("standard-day")};
    options.pages = parser.values(page);

    // Both are set up before the interface and taken down after it, in reverse order. The inner
    // block is there so that the interface is destroyed before that.
    ui::helpers::animation::initializeAnimationManager();
    ui::common::initSvgIconRendererChacher();
    int code = 0;
    {
        ui::Application interface;
        code = run(options);
    }
    ui::common::deinitSvgIconRendererChacher();
    ui::helpers::animation::deinitializeAnimationManager();
    return code;
}
