#pragma once

#include <QImage>
#include <QMetaType>
#include <QString>

#include <atomic>

namespace ui::dialogs::youtube {

// The opener hands the value on unchanged as the web-video source's quality.
enum class Quality : int
{
    Low = 0,
    Medium = 1,
    High = 2,
};

// What one lookup found for an address; copied between the worker thread and the widgets by value.
struct Info
{
    Quality quality = Quality::High;
    QString url;
    QString title;
    QImage thumbnail;
    // As the resolver delivers it: it may carry HTML.
    QString description;
    int duration = 0;

    // Resolves the address and fetches its thumbnail; blocking, meant for a worker thread. Never throws: a lookup
    // that fails in any way gives an Info with the address and quality only, which is not valid.
    static Info generateYoutubeInfo(QString const& url);
    // The same, giving up soon after `cancelled` is set (the result is then not valid). A null flag is never set.
    static Info generateYoutubeInfo(QString const& url, std::atomic<bool> const* cancelled);

    bool isValid() const;
};

} // namespace ui::dialogs::youtube

Q_DECLARE_METATYPE(ui::dialogs::youtube::Info)
