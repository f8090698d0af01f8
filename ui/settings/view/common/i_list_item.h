#pragma once

#include <QWidget>

namespace ui::settings::view::common {

// A row of an ItemList: a normal form and an edit form, which the row switches between on the list's word.
class IListItem : public QWidget
{
    Q_OBJECT

public:
    using QWidget::QWidget;
    ~IListItem() override;

    // Each does nothing when the row is in that form already.
    virtual void transtoNormalForm() = 0;
    virtual void transToEditForm() = 0;
    virtual bool isEditForm() const = 0;

signals:
    // The user asks to edit, or to delete, this row.
    void transToEditRequired();
    void deletetionRequired();
    // A part of the row should be scrolled into view.
    void needShowWidgetToUser(QWidget* widget);
    // The row changed its form.
    void transormedToEditForm();
    void transormedToNormalForm();
};

} // namespace ui::settings::view::common
