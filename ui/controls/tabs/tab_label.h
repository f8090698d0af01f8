#pragma once

#include "ui/controls/flat_button.h"

#include <QVector>

#include <memory>

namespace ui::controls::tabs {

// A text-only tab: a flat button in the theme's title font whose text colour tells whether it is the selected
// tab. The id is the owner's choice and fixed; the owner sets the text.
class TabLabel : public FlatButton
{
public:
    TabLabel(int id, QWidget* parent = nullptr);
    ~TabLabel() override;

    int id() const;
    void setSelected(bool selected);
    bool isSelected() const;

private:
    void updateStyle();

    int const m_id;
};

// A left-aligned row of tab labels, found by their ids, of which exactly one is selected once a selection was
// made. Labels are added once and never removed.
class TabLabelBar : public QWidget
{
    Q_OBJECT

public:
    explicit TabLabelBar(QWidget* parent = nullptr);
    ~TabLabelBar() override;

    // False for a null label, the id -1 and an id that already has a label.
    bool addTab(TabLabel* label);
    void selectFirstTab();
    void selectTabById(int id);
    void selectTab(TabLabel const* label);
    // -1 before the first selection.
    int selectedTabId() const;
    TabLabel* selectedTab() const;
    TabLabel* findTabById(int id) const;
    QVector<TabLabel*> tabs() const;

signals:
    // prevTab is null for the first selection.
    void selectedTabChanged(ui::controls::tabs::TabLabel* prevTab, ui::controls::tabs::TabLabel* newTab);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::controls::tabs
