#pragma once

#include "ui/controls/base_button.h"

#include <QFont>
#include <QString>
#include <QVariant>

class QMargins;

namespace ui::controls {

// The program's drop-down list: a read-only field showing the current row's text, with the drop-down arrow at its
// right end. A click opens a popup under the combo box with the list, as wide as the combo box and at most 268
// points tall; choosing a row closes it and emits activated(). Up and Down step to the next enabled row and emit
// activated() the same way, also with the list closed. Rows are addressed by their insertion index, also
// while pinned rows are listed first in the open popup.
//
// With search enabled, the field becomes editable while the popup is open: typing highlights and centres the first
// row that starts with the typed text, and a text that matches no row shows the field's error look.
class ComboBox : public BaseButton
{
    Q_OBJECT

public:
    // With pinning, every row has a pin that a click in the list toggles, and pinned rows come first in the popup.
    explicit ComboBox(bool pinningEnabled = false, QWidget* parent = nullptr);
    ~ComboBox() override;

    int count() const;
    void clear();
    void addItem(QString const& text, QVariant const& data = QVariant(), bool enabled = true, bool pinned = false,
                 QFont const& font = QFont());
    // Nothing happens for an index outside 0 to count().
    void insertItem(int index, QString const& text, QVariant const& data = QVariant(), bool enabled = true,
                    bool pinned = false, QFont const& font = QFont());
    void removeItem(int index);
    // Only with pinning. Writes the whole row, so it re-sorts nothing and emits no itemPinChanged().
    void setPinnedItem(bool pinned, int index);
    QString itemText(int index) const;
    QVariant itemData(int index) const;

    // -1 when there is no current row.
    virtual int currentIndex() const;
    // Changes the row and the field without activated(), unless the popup is open. An index outside the rows
    // (-1 among them) changes nothing: it does not empty the field.
    virtual void setCurrentIndex(int index);
    QString currentText() const;

    // -1 when nothing matches: exact text; a text the row's begins with, in any letter case; equal data.
    int findText(QString const& text) const;
    int findSubtext(QString const& text) const;
    int findData(QVariant const& data) const;
    // Centres the row in the list.
    void scrollTo(int index) const;

    void setError(bool error);
    bool isError() const;
    void setPlaceholderText(QString const& text);
    void setSearchEnabled(bool enabled);
    bool searchEnabled() const;

    // A balloon at the given edge that shows while the pointer is over the combo box; it replaces the present one.
    void setToolTip(QString const& text, Qt::Edge const& edge);
    // Keeps the present balloon's edge; the bottom edge when there is none.
    void setToolTip(QString const& text);
    void setToolTipMargins(QMargins const& margins);

    // Nothing without rows.
    virtual void showPopup();
    virtual void hidePopup();
    virtual bool isPopupVisible() const;

signals:
    // A row was chosen in the open popup or with an arrow key; previousIndex is the row that lost the selection, -1
    // if none.
    void activated(int index, int previousIndex);
    void popupHidden();
    void popupShown();
    void itemPinChanged(int index, bool pinned);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    void onStateChanged(ui::common::State const& state) override;

private:
    class Impl;
    // Null until the parts are built, so that events during their construction find nothing to update.
    Impl* d = nullptr;
};

} // namespace ui::controls
