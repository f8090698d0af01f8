#pragma once

#include <QAbstractItemDelegate>

#include <memory>

class QColor;
class QFont;

namespace ui::controls {

class ComboBoxView;

// Paints the rows of a combo box list: background, elided text, a check mark on the selected row and, when the
// view pins, the pin that a press toggles. The pictures are rendered from their icons when the delegate is made
// and again on updatePictures(); painting only copies them.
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
    // The text, the check mark and the pin of a lit row, which lie on the hover colour.
    void setHoverTextColor(QColor const& color);
    // The pin of a pinned row, which the icon draws in the accent colour; an invalid colour keeps the icon's own.
    void setPinnedColor(QColor const& color);
    void setDisabledTextColor(QColor const& color);
    // The font of rows whose item sets none of its own (a default QFont).
    void setFont(QFont const& font);
    // Renders the pictures again from their icons, which follow the theme.
    void updatePictures();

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
