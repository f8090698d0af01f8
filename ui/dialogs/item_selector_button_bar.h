#pragma once

#include <QSet>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

namespace ui::dialogs6 {

// A row of toggle buttons, one per integer element in ascending order, of which at most one is selected; the row
// scrolls sideways when it is wider than the bar. Its owner gives the text of each element's button.
class ItemSelectorButtonBar : public QWidget
{
    Q_OBJECT

public:
    explicit ItemSelectorButtonBar(std::function<QString(int)> textOf, QWidget* parent = nullptr);
    ~ItemSelectorButtonBar() override;

    // One button per element: buttons of elements that stay keep their selection and enabled state, the others go.
    void setElements(QSet<int> const& elements);
    // Selects that element's button and deselects the others; an element without a button deselects all. Emits
    // nothing.
    void selectElement(int element);
    // -1 when none is selected.
    int selectedElement() const;
    // Nothing when the element has no button.
    void disableElement(int element);
    // The minimum width of the buttons made from now on.
    void setButtonWidth(int width);

    // The elements of the buttons, in display order, for the owner's tests and views.
    QList<int> elements() const;
    // The button of an element, or null.
    QWidget* buttonOf(int element) const;

signals:
    // The user clicked a button that was not the selected one.
    void elementActivated(int element);

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::dialogs6
