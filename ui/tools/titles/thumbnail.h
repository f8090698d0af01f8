#pragma once

#include <QImage>
#include <QString>

namespace ui::tools::lower_third {

// A title package as the theme chooser offers it; the chooser keys it by the package's path.
struct Thumbnail
{
    QImage image;
    // Saved by the user, not built in.
    bool saved = false;
    QString name;
};

} // namespace ui::tools::lower_third
