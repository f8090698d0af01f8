#pragma once

#include <QString>
#include <QVector>
#include <QWidget>

#include <memory>

namespace ui::controls {

// One paragraph of a dark tooltip: a title line and a description that wraps.
struct DarkTooltipItem
{
    QString title;
    QString description;
};

// A help glyph that, while the pointer rests on it, shows a dark popup on the given side listing titled
// paragraphs (for example one per choice of a drop-down beside it). Made without a parent; the caller lays it out.
class DarkTooltipIcon : public QWidget
{
public:
    explicit DarkTooltipIcon(Qt::Edge edge);
    ~DarkTooltipIcon() override;

    // Hides a shown popup; the next hover shows the new paragraphs.
    void setItems(QVector<DarkTooltipItem> const& items);

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::controls
