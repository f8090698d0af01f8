#pragma once

#include <QObject>

#include <list>
#include <memory>

namespace core::facade {
class Backgrounds;
}

namespace ui::tools::virtual_background::backgrounds {

class IDownloadInfo;

// The backgrounds the web service offers, as records in the service's order, each showing its running download.
// Asks for the list when it is not loaded yet; the list is rebuilt as a whole when a new one arrives (a download
// that runs then is not shown on the new records). Interface thread only.
class DownloadInfoCollector : public QObject
{
    Q_OBJECT

public:
    // The facade is not owned and outlives the collector.
    explicit DownloadInfoCollector(core::facade::Backgrounds* backgrounds, QObject* parent = nullptr);
    ~DownloadInfoCollector() override;

    std::list<std::shared_ptr<IDownloadInfo>> infoList() const;

signals:
    void listChanged();

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::tools::virtual_background::backgrounds
