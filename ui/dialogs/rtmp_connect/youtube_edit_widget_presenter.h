#pragma once

#include <QMap>
#include <QPair>
#include <QString>
#include <QVector>

#include <memory>

namespace core::facade {
class StreamingAccount;
}

namespace ui::dialogs::rtmp_connect {

class IYoutubeEditWidget;

// Hands YouTube's video categories to the editor: the service's list, asked for when the service has none yet, and
// again whenever any request of the service succeeds.
class YoutubeEditWidgetPresenter
{
public:
    // The account is YouTube's; null shows "Not specified" alone.
    YoutubeEditWidgetPresenter(IYoutubeEditWidget* view, core::facade::StreamingAccount* youtube);
    ~YoutubeEditWidgetPresenter();

    // Publishes the list the service holds, and asks the service for it when it holds none.
    void setDataToView();

    // ("-1", "Not specified") first, then the categories ordered by title in UTF-16 code units (not by locale).
    static QVector<QPair<QString, QString>> categoryList(QMap<QString, QString> const& categories);

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::dialogs::rtmp_connect
