#pragma once

#include <QWidget>

#include <memory>

namespace ui::tools::common {

// The round icon of a downloadable item (an effect, a background): while idle it shows, under the mouse, a
// download arrow in a disc and a ring; while downloading, a ring with the progress as a clockwise arc from twelve
// o'clock and, when the download can be cancelled, a small disc with a cancel cross. It takes no clicks (they go
// on to its parent) and has no size of its own.
class DownloadStateIcon : public QWidget
{
    Q_OBJECT

public:
    explicit DownloadStateIcon(QWidget* parent = nullptr);
    ~DownloadStateIcon() override;

    void setDownloading(bool downloading);
    bool isDownloading() const;
    // From 0 to 1, taken as it is.
    void setProgress(double progress);
    double progress() const;
    void setCancelable(bool cancelable);
    bool isCancelable() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::tools::common
