#include "ui/connect_tab/my_web_page.h"

#include "libcore/log/log_wrapper.h"
#include "ui/helpers/web_address.h"

#include <QDesktopServices>
#include <QNetworkRequest>
#include <QUrl>

MyWebPage::MyWebPage(QObject* parent) : QWebPage(parent), m_launcher(new ui::connect_tab::AppLauncher()) {}

MyWebPage::~MyWebPage()
{
    delete m_launcher;
}

void MyWebPage::setConnectPage(QString const& address)
{
    m_connectPage = address;
}

bool MyWebPage::acceptNavigationRequest(QWebFrame*, QNetworkRequest const& request, NavigationType)
{
    QString const link = request.url().toString();
    if (!m_connectPage.isEmpty() && link == m_connectPage)
        return true;
    ui::connect_tab::Messenger messenger;
    if (ui::connect_tab::parseUrl(link, messenger) && m_launcher->launch(messenger))
        return false;
    openOutside(request.url());
    return false;
}

void MyWebPage::openOutside(QUrl const& url)
{
    if (ui::helpers::isWebAddress(url) && url.userInfo().isEmpty()) {
        QDesktopServices::openUrl(url);
        return;
    }
    // Only the scheme: the rest is the page's text.
    VZ_LOG(P7::Warning, vz::log::Channel::Ui)
        << "The connect page's link was not opened: it is no web address (scheme \"" << url.scheme().left(32) << "\")";
}
