#pragma once

#include <QAbstractItemDelegate>

#include <memory>

class QColor;

namespace ui::controls {

class ComboBoxView;

// Paints the rows of a combo box list: background, elided text, a check mark on the selected row and, when the
// view pins, the pin that a press toggles. The pictures are rendered from their icons once, when the delegate is
// made; painting only copies them.
class ComboBoxItemDelegate : public QAbstractItemDelegate
{
    Q_OBJECT

public:
    explicit ComboBoxItemDelegate(ComboBoxView* view);
    ~ComboBoxItemDelegate() override;

    // Stored for the next paint; nothing is repainted.
    void setBackgroundColor(QColor const& color);
    void setHoverColor(QColor const& color);
    void setTextColor(QColor const& color);
    void setDisabledTextColor(QColor const& color);

    void paint(QPainter* painter, QStyleOptionViewItem const& option, QModelIndex const& index) const override;
    // Every row is 24 points high; the width is the view's.
    QSize sizeHint(QStyleOptionViewItem const& option, QModelIndex const& index) const override;
    QSize sizeHint() const;

    // The pin's box in a row's rectangle, where a press toggles the pin.
    QRect pinRect(QRect const& rowRect) const;

protected:
    // A left press on a row's pin flips the row's pinned flag and is consumed, so the row is not chosen.
    bool editorEvent(QEvent* event, QAbstractItemModel* model, QStyleOptionViewItem const& option,
                     QModelIndex const& index) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::controls
