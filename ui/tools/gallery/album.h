#pragma once

#include <QWidget>

#include <memory>

namespace ui::tools::gallery {

class FilePreviewPanel;
class MediaManager;

// One page of the gallery: a title, the add-files button and the two size buttons over a scrolling grid of the
// media manager's current list (FilePreviewPanel). The page starts with small tiles. Pictures and movies dropped on
// it from elsewhere go into the current album; a drag that carries none of them, or that started on this page's
// own tiles, is not taken.
//
// Interface thread only. The manager outlives the page.
class Album : public QWidget
{
    Q_OBJECT

public:
    Album(MediaManager* manager, QWidget* parent = nullptr);
    ~Album() override;

    void setName(QString const& name);
    QString name() const;
    // Shows or hides the add-files button.
    void setEnabledAddingButton(bool enabled);

    FilePreviewPanel* panel() const;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::tools::gallery
