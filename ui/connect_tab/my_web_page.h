#pragma once

#include "ui/connect_tab/app_launcher.h"

#include <QString>
#include <QWebPage>

class QUrl;

// The connect page's web page: it shows the connect page and nothing else. Every other navigation, of any frame
// and kind, is refused; a link that names a messenger starts it where its program is found, and any other refused
// address goes to the desktop's browser when it is an http or https address (file:, javascript: and other schemes
// would have the desktop run what the page names: they are refused and logged). UI thread.
class MyWebPage : public QWebPage
{
public:
    explicit MyWebPage(QObject* parent);
    ~MyWebPage() override;

    // The only address shown inside, as QUrl::toString() writes it; empty: nothing is.
    void setConnectPage(QString const& address);
    QString connectPage() const { return m_connectPage; }

protected:
    bool acceptNavigationRequest(QWebFrame* frame, QNetworkRequest const& request, NavigationType type) override;

private:
    void openOutside(QUrl const& url);

    ui::connect_tab::AppLauncher* m_launcher;
    QString m_connectPage;
};
