#pragma once

#include <QVector>
#include <QWidget>

#include <memory>

namespace ui::controls::tabs {

class TabButton;

// The end of the bar a button is placed from.
enum class TabAlign : int
{
    TopLeft = 0,     // from the left of a horizontal bar, from the top of a vertical one
    BottomRight = 1, // from the right or the bottom
};

// A row or column of tab buttons of which at most one is selected, and of push buttons that are never selected
// and only report their clicks. The bar places its buttons itself, side by side at their preferred sizes without
// spacing, some from the start and some from the far end. A horizontal bar draws an accent line under the selected
// tab that slides over from the tab selected before.
//
// Ids are given in the order of adding, shared by tabs and push buttons: 0, 1, 2 ... Buttons become children of
// the bar and are never removed.
class TabBar : public QWidget
{
    Q_OBJECT

public:
    explicit TabBar(Qt::Orientation orientation);
    ~TabBar() override;

    // The id, or -1 for a null button.
    int addTab(TabButton* button, TabAlign align = TabAlign::TopLeft);
    int addPush(TabButton* button, TabAlign align = TabAlign::TopLeft);

    // An id below 0 clears the selection. Silent selections call tabChangedEvent() but emit no changedTab().
    void selectTab(int id, bool silent = false);
    void selectFirstTab();
    // -1 when nothing is selected.
    int selectedTab() const;
    // Back to the tab selected before the last change, including one that was cleared.
    void selectPrevioslyTab();

    void setTabCheck(int id, bool checked);
    bool isTabChecked(int id) const;

    QVector<TabButton*> tabButtons() const;
    QVector<TabButton*> topLeftTabButtons() const;

    // While off, adding and resizing leave the buttons where they are; turning it on lays them out at once.
    void setActiveGeometryManagment(bool active);
    // Where the layout puts the button, whether or not it stands there now; empty for a stranger.
    QRect geometryForTab(TabButton* button) const;
    // The bar without the strip reserved for the underline.
    QRect rectForContent() const;

    void setUnderlineOpacity(double opacity);
    // Holds until the next theme change.
    void setBackgroundColor(QColor const& color);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void changedTab(int oldId, int newId);
    void selectedTabClicked(int tabId);
    void pushTabClicked(int tabId);

protected:
    // Called just before the signal of the same meaning; empty here.
    virtual void tabChangedEvent(int oldId, int newId);
    virtual void selectedTabClickedEvent(int tabId);
    virtual void pushTabClickedEvent(int tabId);

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::controls::tabs
