#pragma once

#include <QImage>
#include <QWidget>

namespace ui::controls {
class IconedButton;
class SvgIconWidget;
} // namespace ui::controls

namespace ui::dialogs::rtmp_connect {

// The picture of a stream thumbnail fitted into the widget, centred, over the theme's control colour: a picture
// placeholder while there is no image, and a delete button in the top right corner while there is one. After its
// first painting the preview keeps only a copy of the image scaled to its own size.
class ThumbnailPreview : public QWidget
{
    Q_OBJECT

public:
    explicit ThumbnailPreview(QWidget* parent);
    ~ThumbnailPreview() override;

    // A null image shows the placeholder and hides the delete button.
    void setImage(QImage const& image);
    QImage image() const;
    // The rectangle of the image's size scaled into `rect` keeping its aspect ratio, centred in `rect` to within a
    // pixel; an empty rectangle without an image.
    QRect calculateImageDrawRect(QRect const& rect) const;

signals:
    void deleteImageClicked();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ui::controls::SvgIconWidget* const m_placeholder;
    ui::controls::IconedButton* const m_delete;
    QImage m_image;
};

} // namespace ui::dialogs::rtmp_connect
