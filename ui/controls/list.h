#pragma once

#include <QWidget>

#include <vector>

class QMimeData;
class QPixmap;

namespace ui::controls {

// A row of a List. It keeps its own height; the list sets its width and position. A row that does not paint itself
// shows its selection with a tint of the theme's accent behind its children.
class ListItem : public QWidget
{
    Q_OBJECT

public:
    explicit ListItem(QWidget* parent = nullptr);
    ~ListItem() override;

    // Called by the list whenever the row's selection really changes.
    virtual void onSelected(bool selected);
    bool isSelected() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    friend class List;
    bool m_selected = false;
};

// What a list's owner supplies to carry out drag and drop; the MIME types are its choice. The list does not own it.
class DragAndDropModel
{
public:
    virtual ~DragAndDropModel();
    // Whether a drag offering this type may be dropped on the list.
    virtual bool isSupportedMimeType(QString const& mimeType) const = 0;
    // The data of a drag of these rows; the drag takes ownership.
    virtual QMimeData* mimeData(std::vector<int> const& rows) const = 0;
    // Drops the data before the row at the index; the list never reorders its rows itself.
    virtual void dropAction(int index, QMimeData const* data) = 0;
    // The picture under the pointer while these rows are dragged.
    virtual QPixmap druggedThumbnail(std::vector<int> const& rows) const = 0;
};

enum class SelectionMode : int
{
    // Rows are never selected; clicks are still reported.
    NoSelection = 0,
    // A click selects the clicked row only.
    SingleSelection = 1,
    // As single, and Ctrl-click toggles a row, Shift-click selects a range.
    MultiSelection = 2,
    // As single, but a click below the last row counts for the last row, and the first row added to an empty list
    // is selected at once.
    ForcedSingleSelection = 3,
};

// The program's vertical list of row widgets: stacked from the top without spacing, scrolled with an overlaid thin
// scroll bar, with a selection in one of four modes, clicks reported by row index, and drag and drop carried out by
// a model. A disabled row is never selected or unselected by the list (apart from the first row of an empty list in
// forced single selection).
class List : public QWidget
{
    Q_OBJECT

public:
    explicit List(QWidget* parent = nullptr);
    ~List() override;

    int count() const;
    // Null outside 0 to count() - 1.
    ListItem* item(int index) const;
    // -1 when the row is not in the list.
    int itemIndex(ListItem* item) const;
    void addItem(ListItem* item);
    // Before the index, 0 to count(); other indices are ignored. The list takes the row as its child.
    void insertItem(ListItem* item, int index);
    // The row lands before the row that was at `to`; both must be rows of the list.
    void moveItem(int from, int to);
    // The row widget is deleted later; unknown indices and widgets are ignored.
    void deleteItem(int index);
    void deleteItem(ListItem* item);
    void clear();

    // Ascending.
    std::vector<int> selectedItemIndeces() const;
    // Replaces the selection with the listed rows that exist and are enabled (none without selection).
    void setSelectedItems(std::vector<int> rows);
    void unselectAll();
    // The present selection stays.
    void setSelectionMode(SelectionMode mode);
    SelectionMode selectionMode() const;

    // The list accepts drops exactly while a model is set.
    void setDragAndDropModel(DragAndDropModel* model);
    DragAndDropModel* dragAndDropModel() const;

    // Scrolls so that the row is in view, when it is not.
    void scrollTo(int index) const;
    // The scroll bar's contents margins on every side and its distance from the right edge, in pixels.
    void setScrollMargin(int margin);
    // The drawn width of the scroll bar's handle, in pixels.
    void setScrollWidth(int width);

signals:
    void itemDoubleClicked(int index);
    void itemClicked(int index);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    class Impl;
    Impl* d;
};

} // namespace ui::controls
