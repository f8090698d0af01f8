#pragma once

#include <QMetaType>
#include <QObject>

#include <list>
#include <memory>

namespace core::facade {
class Backgrounds;
}

namespace ui::tools::virtual_background::backgrounds {

class IBackgroundInfo;

// The local backgrounds of the library as records: one per image or movie file, in id order, each with its
// favourite mark. Files that are neither are left out. Records follow the library's additions and removals and the
// favourites, whose changes arrive queued. Interface thread only.
class BackgroundInfoCollector : public QObject
{
    Q_OBJECT

public:
    // The facade is not owned and outlives the collector.
    explicit BackgroundInfoCollector(core::facade::Backgrounds* backgrounds, QObject* parent = nullptr);
    ~BackgroundInfoCollector() override;

    std::list<std::shared_ptr<IBackgroundInfo>> infoList() const;

signals:
    void backgroundAdded(std::shared_ptr<ui::tools::virtual_background::backgrounds::IBackgroundInfo> const& info);
    void backgroundRemoved(std::shared_ptr<ui::tools::virtual_background::backgrounds::IBackgroundInfo> const& info);

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::tools::virtual_background::backgrounds

Q_DECLARE_METATYPE(std::shared_ptr<ui::tools::virtual_background::backgrounds::IBackgroundInfo>)
