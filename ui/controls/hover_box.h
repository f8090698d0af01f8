#pragma once

#include <QWidget>

#include <memory>

namespace ui::controls {

// The strips of small buttons a hover box offers at its right edge.
enum class HoverBoxApperance : int
{
    None = 0,
    Remove = 1,
    FavoriteAndRemove = 2,
    EditAndRemove = 3,
};

// A row that shows one content widget and, while the pointer is over it, a strip of small buttons at its right
// edge (remove, favourite, edit) whose clicks it reports. It keeps a favourite flag and can mark its left edge
// with a thin coloured line.
class HoverBox : public QWidget
{
    Q_OBJECT

public:
    explicit HoverBox(QWidget* parent = nullptr);
    ~HoverBox() override;

    // The previous content widget is deleted; the box takes the new one.
    void setContentWidget(QWidget* widget);
    // The previous strip is deleted; the box takes the new one and shows it only while hovered.
    void setAppearanceWidget(QWidget* widget);
    // A strip of the standard buttons, the spacing apart in pixels (8 points for 0 or less).
    void setAppearance(HoverBoxApperance appearance, int spacing = 0);
    QSize appearanceSize() const;

    void setLeftLineColor(QColor const& color);

    bool favorite() const;
    // Changes the flag only while the strip has a favourite button.
    void setFavorite(bool favorite);

    bool isHovered() const;
    // Works the hover flag out again from the cursor.
    void updateHoverState();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void favoriteStateChanged(bool favorite);
    void editButtonClicked();
    void removeButtonClicked();

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Called after every change of the hover flag.
    virtual void hoverStateChanged(bool hovered);

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::controls
