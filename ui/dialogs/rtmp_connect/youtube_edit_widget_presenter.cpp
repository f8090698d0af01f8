/*
 * Builds the list of category choices and pushes it to the view. setDataToView() and the account's
 * completion signal both end in publish(), which rereads the account's map and rebuilds the list
 * each time, so no copy is kept here that could go stale. Without an account the same path runs on
 * an empty map.
 */
#include "ui/dialogs/rtmp_connect/youtube_edit_widget_presenter.h"

#include "core/facade/streaming.h"
#include "ui/dialogs/rtmp_connect/youtube_edit_view.h"

#include <QCoreApplication>
#include <QObject>

#include <algorithm>

namespace ui::dialogs::rtmp_connect {

class YoutubeEditWidgetPresenter::Impl : public QObject
{
public:
    // Being a QObject, this is the context of the connection, so destroying the presenter also
    // ends the callbacks into the view. The view is a plain pointer and must stay valid until
    // then.
    Impl(IYoutubeEditWidget* view, core::facade::StreamingAccount* youtube) : view(view), youtube(youtube)
    {
        if (youtube)
            connect(youtube, &core::facade::StreamingAccount::videoCategoriesRequestComplete, this,
                    &Impl::onVideoCategoriesRequestComplete);
    }

    void publish()
    {
        view->setVideoCategories(categoryList(youtube ? youtube->videoCategories() : QMap<QString, QString>()));
    }

    void onVideoCategoriesRequestComplete(bool success)
    {
        if (success)
            publish();
    }

    IYoutubeEditWidget* const view;
    core::facade::StreamingAccount* const youtube;
};

YoutubeEditWidgetPresenter::YoutubeEditWidgetPresenter(IYoutubeEditWidget* view,
                                                       core::facade::StreamingAccount* youtube)
    : d(std::make_unique<Impl>(view, youtube))
{}

YoutubeEditWidgetPresenter::~YoutubeEditWidgetPresenter() = default;

void YoutubeEditWidgetPresenter::setDataToView()
{
    // Publishing before asking gives the view a usable list while the answer is pending.
    d->publish();
    if (d->youtube && d->youtube->videoCategories().isEmpty())
        d->youtube->requestVideoCategories();
}

QVector<QPair<QString, QString>> YoutubeEditWidgetPresenter::categoryList(QMap<QString, QString> const& categories)
{
    QVector<QPair<QString, QString>> list;
    list.reserve(categories.size() + 1);
    list.append({QStringLiteral("-1"), QCoreApplication::translate("RtmpConnectDialog", "Not specified")});
    // QMap iterates in key order, as strings, so "10" comes before "2". With {"10": "Music", "2":
    // "Autos"} the sort then gives -1, 2, 10; it starts at the second element to keep the "-1"
    // entry in front, which also makes begin() + 1 valid for an empty map.
    for (auto it = categories.cbegin(); it != categories.cend(); ++it)
        list.append({it.key(), it.value()});
    // QString's operator< compares UTF-16 code units; a stable sort keeps equal titles in id order.
    std::stable_sort(
        list.begin() + 1, list.end(),
        [](QPair<QString, QString> const& a, QPair<QString, QString> const& b) { return a.second < b.second; });
    return list;
}

} // namespace ui::dialogs::rtmp_connect
