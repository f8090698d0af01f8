#pragma once

#include <QImage>
#include <QString>
#include <QtGlobal>

namespace core::video::paint {

// The folder of saved drawings (core::misc::drawOverlayPath() unless moved): writes a drawing as a new PNG file
// there, Draw.png, Draw_1.png and so on, never over an existing file, and reads a picture file back into an image.
//
// Threads and locks: none of its own. The drawing overlay calls it on the user-interface thread, saving while it
// holds its buffer lock (the file is written under that lock, which is the overlay's choice: the image it hands
// in must not change while it is written).
//
// A picture file is the user's choice and may be anything: only regular files are read, and a picture larger than
// maxPictureSide on a side or maxPicturePixels in all is refused from its header, before any pixel memory is
// taken, so that a few bytes claiming a huge size cannot have the decoder allocate gigabytes.
class OverlayResourceManager
{
public:
    // Well above the side and area of any output frame the drawing buffer follows.
    static constexpr int maxPictureSide = 16384;
    static constexpr qint64 maxPicturePixels = qint64(7680) * 4320;

    // Creates the folder when it does not exist.
    OverlayResourceManager();

    // The path of the new PNG file, or an empty string when it could not be written (nothing is left behind
    // then). The file keeps the image's alpha channel; an image without one is written opaque with it.
    QString saveOverlayImage(QImage const& image) const;
    // Replaces the image with the picture's content in the premultiplied 32-bit ARGB format. A path that names
    // nothing leaves the image as it was; a file that is no regular file, does not decode or is larger than the
    // limits above leaves a null image.
    void loadOverlayImage(QImage& image, QString const& path) const;
    // Moves to another existing directory; a path that names no directory changes nothing. The folder is not
    // created.
    void setFolder(QString const& folder);
    QString folder() const;

private:
    QString m_folder;
    QString m_baseName;
};

} // namespace core::video::paint
