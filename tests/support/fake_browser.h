#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

namespace test_support {

// The desktop's opener replaced by one that notes each address it is asked to open, one a line: an xdg-open first
// on PATH for the rest of the process, since Qt looks the opener up once. It lives under the test's own home
// folder, which the runner makes fresh for every test program run. Making one starts a new list.
class FakeBrowser
{
public:
    FakeBrowser()
    {
        QString const script = folder() + QStringLiteral("/xdg-open");
        if (!QFile::exists(script)) {
            QFile file(script);
            if (file.open(QIODevice::WriteOnly)) {
                file.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '%1'\n").arg(log()).toUtf8());
                file.close();
                file.setPermissions(file.permissions() | QFile::ExeOwner);
            }
        }
        QString const path = qEnvironmentVariable("PATH");
        if (!path.startsWith(folder() + QLatin1Char(':')))
            qputenv("PATH", (folder() + QLatin1Char(':') + path).toUtf8());
        QFile::remove(log());
    }

    QStringList opened() const
    {
        QFile file(log());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private:
    static QString folder()
    {
        QString const folder = qEnvironmentVariable("HOME", QStringLiteral("/tmp")) + QStringLiteral("/fake-browser");
        QDir().mkpath(folder);
        return folder;
    }
    static QString log() { return folder() + QStringLiteral("/opened"); }
};

} // namespace test_support
