#pragma once

#include <QListView>

class QColor;

namespace ui::containers::scrolling {
class ScrollBar;
}

namespace ui::controls {

class ComboBoxItemDelegate;
class ComboBoxModel;

// The list a combo box shows in its popup: rows of 24 points, at most 268 points tall, with the thin overlay bar
// instead of a native scroll bar. It starts out showing the source model; a pinning combo box gives it its pin
// proxy instead.
class ComboBoxView : public QListView
{
    Q_OBJECT

public:
    ComboBoxView(bool pinningEnabled, ComboBoxModel* model, QWidget* parent = nullptr);
    ~ComboBoxView() override;

    // The ground the list lies on in the current theme; the popup around it takes the same.
    QColor backgroundColor() const;
    bool isPinningEnable() const;
    ComboBoxModel* sourceModel() const;
    ComboBoxItemDelegate* itemDelegate() const;
    ui::containers::scrolling::ScrollBar* overlayScrollBar() const;

    // The width is left to the owner; the height is the source model's rows, up to 268 points.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void updateSelection(QItemSelection const& selected, QItemSelection const& deselected);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void selectionChanged(QItemSelection const& selected, QItemSelection const& deselected) override;

private:
    class Impl;
    Impl* d;
};

} // namespace ui::controls
