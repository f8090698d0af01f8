#pragma once

#include "ui/dialogs/youtube/info.h"

#include <QWidget>

#include <memory>

namespace ui::dialogs::youtube {

class Thumbnail;

// The page of a video found: its thumbnail with length and quality badge, its title and its description.
class InfoWidget : public QWidget
{
    Q_OBJECT

public:
    explicit InfoWidget(QWidget* parent);
    ~InfoWidget() override;

    void setInfo(Info const& info);
    // The info last set, with the quality now chosen on the thumbnail.
    Info info() const;
    void setTitle(QString const& title);
    // The description may be HTML: it is shown as its plain text, tags dropped and entities decoded.
    void setDescription(QString const& html);

    Thumbnail* thumbnail() const;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::dialogs::youtube
