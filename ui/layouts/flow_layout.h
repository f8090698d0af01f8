#pragma once

#include <QLayout>
#include <QList>
#include <QVector>

namespace ui::controls::layouts {

// Items left to right in their size-hint sizes, wrapping to a new line when the next one does not fit, like words
// in a paragraph. An item wider than the whole line stays alone on its line.
class FlowLayout : public QLayout
{
public:
    FlowLayout();
    ~FlowLayout() override;

    void setVerticalSpacing(int spacing);
    void setHorizontalSpacing(int spacing);

    void addItem(QLayoutItem* item) override;
    Qt::Orientations expandingDirections() const override;
    QSize minimumSize() const override;
    void setGeometry(QRect const& rect) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

    // One rectangle per item for lines of the given width, from (0, 0); with a width of 0 or less all items share
    // one line.
    QVector<QRect> calculateGeometries(int width) const;

private:
    QList<QLayoutItem*> m_items;
    int m_verticalSpacing = 0;
    int m_horizontalSpacing = 0;
};

} // namespace ui::controls::layouts
