#pragma once

// Pictures of the compatible-applications tab in its three states (the page loading, loaded, failed) in both
// built-in themes, kept for a person to look at, named after the theme, the state and the scale.

#include "tests/support/http_servers.h"
#include "tests/support/pictures.h"
#include "tests/ui/dialogs/rtmp_connect/compatible_apps_fixture.h"

#include <QString>

#include <cstdlib>

namespace compatible_apps_pictures {

using compatible_apps_fixture::Shown;
using compatible_apps_fixture::StandardTheme;

class CompatibleAppsPictures : public compatible_apps_fixture::CompatibleAppsTab
{
protected:
    void keepStates(QString const& scale)
    {
        for (StandardTheme theme : {StandardTheme::day, StandardTheme::night}) {
            loadTheme(theme);
            QString const name = ui::common::theme::standardThemeName(theme);
            {
                // A server that never answers: the page is loading for as long as the picture takes.
                test_support::SilentServer silent;
                setenv("VZ_WEB_SITE", QStringLiteral("http://127.0.0.1:%1").arg(silent.port()).toUtf8(), 1);
                keepState(Shown::Waiting, QStringLiteral("compatible_apps_%1_loading_%2").arg(name, scale));
            }
            {
                connect_site::ConnectSite site;
                keepState(Shown::Page, QStringLiteral("compatible_apps_%1_loaded_%2").arg(name, scale));
                site.answerStatus(500);
                keepState(Shown::Error, QStringLiteral("compatible_apps_%1_error_%2").arg(name, scale));
            }
        }
        unsetenv("VZ_WEB_SITE");
    }

private:
    void keepState(Shown state, QString const& picture)
    {
        makePage();
        showTopLevel(page.get());
        ASSERT_TRUE(shows(state)) << picture.toStdString();
        // The page paints once it is laid out; a turn of the loop more lets it.
        settle();
        test_support::keepWidgetPicture(*page, picture);
        page.reset();
    }
};

} // namespace compatible_apps_pictures
