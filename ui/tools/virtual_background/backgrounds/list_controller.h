#pragma once

#include "ui/tools/virtual_background/backgrounds/i_list_controller.h"

#include <QObject>
#include <QString>

#include <memory>

namespace core::facade {
class Facades;
}

namespace ui::helpers {
class VideoLayerWatcher;
}

namespace ui::tools::virtual_background {
class IErrorRouter;
}

namespace ui::tools::virtual_background::backgrounds {

class IBackgroundInfo;
class IDownloadInfo;

// What the user does to the library's entries, turned into engine calls: a click applies the background to the
// selected layer ("No Background": the blur mode; "Transparent": the replace mode with no file; a file: the
// replace mode with that file), or starts an offered background's download, or cancels it when it runs; the star
// marks a background a favourite or no longer; the remove button deletes one of the user's or the downloaded
// backgrounds. The layer's virtual background is never switched on or off here. When the engine answers that what
// the mode needs is missing, the error router is told (when there is one) and nothing is reported as picked.
// Interface thread only.
class ListController : public QObject, public IListController
{
    Q_OBJECT

public:
    // Neither is owned; the router may be null, the facades outlive the controller.
    ListController(IErrorRouter* router, core::facade::Facades* facades, QObject* parent = nullptr);
    ~ListController() override;

    void clicked(std::shared_ptr<IListItem> const& item) override;
    void switchFavourite(std::shared_ptr<IListItem> const& item) override;
    void remove(std::shared_ptr<IListItem> const& item) override;

    void backgroundClicked(std::shared_ptr<IBackgroundInfo> const& info);
    void downloadInfoClicked(std::shared_ptr<IDownloadInfo> const& info);
    void switchFavourite(std::shared_ptr<IBackgroundInfo> const& info);
    void remove(std::shared_ptr<IBackgroundInfo> const& info);

    void pickNoBackground();
    // An id the library does not hold (the empty one of "Transparent" among them) applies no file.
    void pickBackground(QString const& id);

signals:
    // A pick was applied to the selected layer.
    void picked();

private:
    IErrorRouter* const m_router;
    core::facade::Facades* const m_facades;
    std::unique_ptr<ui::helpers::VideoLayerWatcher> const m_layers;
};

} // namespace ui::tools::virtual_background::backgrounds
