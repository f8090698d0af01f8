#pragma once

#include "ui/common/dialog_widget.h"

#include <QStringList>
#include <QTimer>

class QPushButton;

namespace core::facade {
class FilePreview;
}

namespace ui::dialogs {

class SharingMoviePanel;

// Previews a list of media files one at a time, images and movies, on black, with previous and next buttons (and
// the arrow keys) that wrap around the list; a movie plays with its sound and gets the transport panel. A file that
// cannot be shown reads "Invalid file". An empty list, or a first index outside it, shows nothing until the user
// steps to a file.
//
// UI thread only.
class SharingDialog : public ui::common::DialogWidget
{
    Q_OBJECT

public:
    SharingDialog(QStringList const& files, int index);
    ~SharingDialog() override;

    // The index of the file shown, -1 for none.
    int currentIndex() const { return m_index; }
    core::facade::FilePreview* preview() const { return m_preview; }
    SharingMoviePanel* moviePanel() const { return m_moviePanel; }
    QPushButton* previousButton() const { return m_previous; }
    QPushButton* nextButton() const { return m_next; }

    QSize sizeHint() const override;
    void parentSizeChanged(QSize const& parentSize) override;

    // Steps through the list, wrapping at either end; nothing with an empty list.
    void showPrevious();
    void showNext();

protected:
    void keyReleaseEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void activate(int index);
    void onShownChanged();

    QStringList const m_files;
    int m_index = -1;
    core::facade::FilePreview* m_preview;
    QPushButton* m_previous;
    QPushButton* m_next;
    SharingMoviePanel* m_moviePanel;
    QTimer m_repaint;
};

} // namespace ui::dialogs
