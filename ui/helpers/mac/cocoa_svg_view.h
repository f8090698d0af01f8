#pragma once

#include <QWidget>

#include <memory>

class QRect;
class QSize;

namespace ui::common {
class State;
struct SVGRasterOptions;
namespace theme {
class Theme;
}
} // namespace ui::common

namespace ui::helpers::mac {

// A theme icon shown in the window header, without any interaction of its own: clicks go on to the widget under
// it. The owner moves the icon between its states.
class CocoaSVGView : public QWidget
{
    Q_OBJECT

public:
    explicit CocoaSVGView(QWidget* parent = nullptr);
    ~CocoaSVGView() override;

    QString iconPath() const;
    // The first path makes the icon, from the kept theme (or the current one); later paths load into it.
    void setIconPath(QString const& path);
    ui::common::SVGRasterOptions svgRasterOptions() const;
    void setSvgRasterOptions(ui::common::SVGRasterOptions const& options);
    // Nothing without an icon.
    void transTo(ui::common::State const& state);
    // For the icon made by a later first path; an icon that exists keeps its theme.
    void setTheme(std::shared_ptr<ui::common::theme::Theme> theme);

    QRect iconViewFrame() const;
    QSize recommendedSize() const;
    QSize fittingSize() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::helpers::mac
