#pragma once

#include <QWidget>

#include <memory>

namespace ui::controls {

// The page container of the interface: pages filed under ids of the caller's choosing, one of them current and
// filling the container. An animated switch slides snapshots of the old and the new page along the orientation
// while cross-fading them, and shows the real new page when it ends; a switch asked for meanwhile follows it.
class StackedWidget : public QWidget
{
    Q_OBJECT

public:
    explicit StackedWidget(Qt::Orientation orientation = Qt::Horizontal, QWidget* parent = nullptr);
    ~StackedWidget() override;

    // Both throw std::logic_error, changing nothing, for an id in use, a page already held or (insert) an
    // idBefore no page has; std::invalid_argument for a null page. They return the new page's index; a new page
    // stays hidden until it is made current.
    int addWidget(int id, QWidget* page);
    int insertWIdgetBefore(int id, QWidget* page, int idBefore);
    // Removes and deletes the page; nothing for a widget that is not a page.
    void deleteWidget(QWidget* page);

    // Null or -1 for what is not there.
    QWidget* widgetByIndex(int index) const;
    QWidget* widgetById(int id) const;
    int indexOf(QWidget* page) const;
    int idOf(QWidget* page) const;
    int indexById(int id) const;
    int count() const;
    int currentIndex() const;
    int currentId() const;
    QWidget* currentWidget() const;
    // An id no page has: one more than the greatest id, and at least 1.
    int nextFreeId() const;

    // durationMs 0 or less switches at once, as does any switch while the container is hidden. An index or id
    // that names no page changes nothing.
    void setCurrentIndex(int index, int durationMs = 0);
    void setCurrentId(int id, int durationMs = 0);
    void setCurrentWidget(QWidget* page, int durationMs = 0);

    void setAutoSetFocus(bool enabled);
    void setAutoSizeForCurrentWidget(bool enabled);
    // For the transitions up to the end of the next one; then the orientation given at construction is back.
    void changeOrientation(Qt::Orientation orientation);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;
    bool hasHeightForWidth() const override;

signals:
    // At the end of every animated switch, once its page is shown; an immediate switch emits nothing.
    void currentTabChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::controls
