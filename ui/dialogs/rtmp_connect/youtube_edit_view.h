#pragma once

#include <QPair>
#include <QString>
#include <QVector>

namespace ui::dialogs::rtmp_connect {

// What the YouTube categories' presenter sees of the YouTube stream editor. The presenter never deletes it.
class IYoutubeEditWidget
{
public:
    // The categories as (id, title), "-1" with "Not specified" first.
    virtual void setVideoCategories(QVector<QPair<QString, QString>> const& categories) = 0;

protected:
    ~IYoutubeEditWidget() = default;
};

} // namespace ui::dialogs::rtmp_connect
