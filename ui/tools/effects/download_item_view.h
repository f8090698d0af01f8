#pragma once

#include <QString>
#include <QWidget>

#include <memory>

namespace ui::tools::effects {

// The tile of an effect pack that can be downloaded, the size of an effect tile: while idle a download icon over
// the pack's name, while the pack downloads a progress ring. Fed plain values by its owner; switching between the
// two looks rebuilds the content (the old one is deleted later), and the name and the progress carry over.
class DownloadItemView : public QWidget
{
    Q_OBJECT

public:
    DownloadItemView();
    ~DownloadItemView() override;

    // Shown while idle; a name set while downloading shows once the tile is idle again.
    void setName(QString const& name);
    QString name() const;
    // A call with the present value changes nothing.
    void setDownloading(bool downloading);
    bool isDownloading() const;
    // The part downloaded, from 0 to 1; kept while idle, and the ring starts from it.
    void setProgress(double progress);
    double progress() const;

signals:
    // One event-loop turn after a click on the tile in either look, with the keyboard modifiers of the click.
    void activated(Qt::KeyboardModifiers modifiers);

public slots:
    void updateTheme();

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::tools::effects
