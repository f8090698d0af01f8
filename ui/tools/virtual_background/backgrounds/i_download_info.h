#pragma once

#include "ui/tools/virtual_background/backgrounds/types.h"

#include <QObject>
#include <QString>

namespace ui::tools::virtual_background::backgrounds {

// One background the web service offers; once downloaded, the local background carries the same identifier.
// Interface thread only.
class IDownloadInfo : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual QString id() const = 0;
    virtual QString name() const = 0;
    virtual MediaType mediaType() const = 0;
    // Whether a download of it runs.
    virtual bool isDownloading() const = 0;
    // The running download's share done, 0 to 1; 0 when none runs.
    virtual double progress() const = 0;

signals:
    void downloadingChanged();
    void progressChanged();
};

} // namespace ui::tools::virtual_background::backgrounds
