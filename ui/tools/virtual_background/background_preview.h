#pragma once

#include "ui/controls/base_button.h"
#include "ui/tools/virtual_background/i_background_preview_view.h"

#include <memory>

namespace ui::tools::virtual_background {

// A clickable card with the thumbnail and the name of the background the selected layer uses, under the caption
// "Background", with an arrow. An empty name reads "Transparent"; a null thumbnail (none yet, or still loading)
// shows a checkerboard. Hovered or pressed, the card lights up and gets the accent border. Interface thread only.
class BackgroundPreview : public ui::controls::BaseButton, public IBackgroundPreviewView
{
    Q_OBJECT

public:
    explicit BackgroundPreview(QWidget* parent = nullptr);
    ~BackgroundPreview() override;

    void setBackgroundName(QString const& name) override;
    void setBackgroundThumbnail(QPixmap const& thumbnail) override;
    QSize thumbnailSize() const override;

    // The name as shown, for tests.
    QString shownName() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void onStateChanged(ui::common::State const& state) override;
    void changeEvent(QEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::tools::virtual_background
