#pragma once

#include "ui/containers/drag_and_drop/dragable_abstract.h"

#include <QPixmap>

namespace ui::controls {
class IconedButton;
class PlainText;
} // namespace ui::controls

class QHBoxLayout;

namespace ui::tools::effects {

// One row of the selected effects: the effect's picture, its name and the favourite, show/hide and remove buttons.
// A hidden effect's row keeps its show/hide button and greys its name; a favourite keeps its star; the rest of the
// buttons show only under the pointer.
class SelectedEffectWidget : public ui::containers::drag_and_drop::DragableAbstract
{
    Q_OBJECT

public:
    SelectedEffectWidget();
    ~SelectedEffectWidget() override;

    void setTitle(QString const& title);
    QString title() const;
    void setThumbnail(QPixmap const& thumbnail);
    QPixmap thumbnail() const;
    QRect thumbnailRect() const;
    // The room before the picture.
    void setLeftPadding(int padding);
    int leftPadding() const;
    void setItemEnabled(bool enabled);
    bool isItemEnabled() const;
    void setFavourite(bool favourite);
    bool isFavourite() const;
    // 2 for a favourite, else 1 while shown and 0 while hidden.
    int resolveFavouriteStateID() const;
    void updateVisibleButtons();

    void enableDragWish() override;
    void disableDragWish() override;

signals:
    void toggleFavouriteRequested();
    void toggleVisibilityRequested();
    void removeRequested();

public slots:
    void updateTheme();

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_enabled = false;
    bool m_favourite = false;
    int m_leftPadding = 0;
    QPixmap m_thumbnail;
    ui::controls::PlainText* m_title = nullptr;
    ui::controls::IconedButton* m_favouriteButton = nullptr;
    ui::controls::IconedButton* m_visibilityButton = nullptr;
    ui::controls::IconedButton* m_removeButton = nullptr;
    QHBoxLayout* m_layout = nullptr;
};

} // namespace ui::tools::effects
