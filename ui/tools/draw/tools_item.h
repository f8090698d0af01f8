#pragma once

#include "ui/controls/base_button.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <memory>

namespace ui::common {
class ColorTable;
}

namespace ui::tools::draw {

// How a tools item shows its picture: a vector picture in a child widget, or a raster picture the item paints.
enum class IconType : int
{
    Svg = 0,
    Raster = 1,
};

// One small button of the drawing panel's item boxes (stamps, pen styles, recent drawings): a picture on a rounded,
// coloured tile that glides to its hover colours, reporting clicks with the identifier it was made with. A removable
// item carries a small remove button, shown exactly while the pointer is over the tile. The box that takes the item
// becomes its parent.
class ToolsItem : public ui::controls::BaseButton
{
    Q_OBJECT

public:
    // Raster: the image read from the file. Svg: the file when its suffix is exactly "svg", otherwise the theme icon
    // of that name.
    ToolsItem(int id, QString const& path, IconType type, bool removable);
    // Raster: the data read as PNG. Svg: the data as an SVG document.
    ToolsItem(int id, QByteArray const& data, IconType type, bool removable);
    // Raster, a copy of the image.
    ToolsItem(int id, QImage const& image, bool removable);
    ~ToolsItem() override;

    int itemId() const;
    void setBackgroundColor(ui::common::ColorTable const& colors);
    void setBorderColor(ui::common::ColorTable const& colors);

signals:
    void clicked(int id);
    void clickedRemove(int id);

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void onStateChanged(ui::common::State const& state) override;
    void clickEvent() override;
    // Return, Enter and Space on a focused item report it as a click does.
    void keyPressEvent(QKeyEvent* event) override;

private:
    class Impl;
    Impl* d; // a child QObject of the item, deleted with it
};

} // namespace ui::tools::draw
