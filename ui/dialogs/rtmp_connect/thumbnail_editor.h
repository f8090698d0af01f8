#pragma once

#include <QWidget>

#include <memory>

namespace ui::dialogs::rtmp_connect {

class ThumbnailPreview;

// The picker of a live broadcast's thumbnail: a preview of the chosen picture, the file's name, an error line and a
// "Browse..." button. It holds one file name and reports each change of it; it never copies, converts or sends the
// file, and its owner stores the name.
//
// A file is taken only when it exists, is not larger than the maximum size and holds a whole JPEG or PNG picture of
// at most 8192 pixels a side (told from the size the picture's header declares, before anything is decoded);
// otherwise the name becomes empty and the error line says why.
class ThumbnailEditor : public QWidget
{
    Q_OBJECT

public:
    explicit ThumbnailEditor(QWidget* parent);
    ~ThumbnailEditor() override;

    // In bytes, for files chosen afterwards; 0 takes files of any size. A file already chosen is not tested again.
    void setMaximumFileSize(unsigned long bytes);
    // Chooses a file, or none with an empty name.
    void setFilename(QString const& filename);
    QString filename() const;

    // The text of the error line, empty while it is hidden.
    QString errorText() const;
    ThumbnailPreview* preview() const;

signals:
    // The file name changed, by the user or by setFilename().
    void filenameChanged();

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::dialogs::rtmp_connect
