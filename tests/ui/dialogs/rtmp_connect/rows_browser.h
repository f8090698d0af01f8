#pragma once

// The browser of the service rows' sign-ins: every web page the program asks the desktop to open, in order. Each
// page also touches the file "opened" in the test's home, which the push stand-in's plans wait for.

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QList>
#include <QObject>
#include <QUrl>

namespace rtmp_rows_test {

class PageOpener : public QObject
{
    Q_OBJECT

public:
    PageOpener()
    {
        QFile::remove(openedFile());
        QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open");
    }
    ~PageOpener() override
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    }

    static QString openedFile() { return QDir::homePath() + QStringLiteral("/opened"); }

    QList<QUrl> pages;

public slots:
    void open(QUrl const& url)
    {
        pages << url;
        QFile file(openedFile());
        if (file.open(QIODevice::Append))
            file.write(url.toEncoded() + '\n');
    }
};

} // namespace rtmp_rows_test
