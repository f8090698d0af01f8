#pragma once

#include "libcore/video/paint/stamp_settings.h"

#include <QWidget>

namespace core::facade {
class Objects;
}

namespace ui::controls::layouts {
class FlowLayout;
}

namespace ui::desktop::drawing {

// The stamp library as a grid of preview tiles, led by a tile that imports a stamp file into the library. A chosen
// tile, or an imported file, is reported as its stamp. Tiles for stamps the library gains later, from any of its
// users, are appended.
//
// Without the engine's facade (a null pointer) the panel shows the add tile only and imports nothing.
//
// Threads: the UI thread only.
class StampPanel : public QWidget
{
    Q_OBJECT

public:
    explicit StampPanel(core::facade::Objects* objects);
    ~StampPanel() override;

    // Copies the file into the library and reports the stamp it holds; false, with nothing reported, for a file
    // the library refuses.
    bool importStampFile(QString const& path);

signals:
    void stampSelected(core::video::paint::StampSettings const& stamp);

public slots:
    void onStampAdded(QString const& path);
    void onItemClicked();
    // Asks for a stamp file and imports it.
    void onAddButtonClicked();

private:
    void addTile(core::video::paint::StampSettings const& stamp);

    core::facade::Objects* m_objects;
    controls::layouts::FlowLayout* m_layout;
};

} // namespace ui::desktop::drawing
