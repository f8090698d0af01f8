#pragma once

#include "ui/tools/effects/effect_thumbnail_size.h"

#include <QPixmap>
#include <QWidget>

#include <memory>

namespace ui::tools::effects {

// One effect in the effect grid: a rounded thumbnail whose border fades in under the pointer or while selected, a
// favourite star, an optional remove button and check mark, and the name under it, which a click on it renames in
// place. The tile knows nothing of effects: its owner feeds it name, picture and marks and acts on its signals.
//
// Clicks, the end of a rename and theme changes reach it queued: their signals follow on the next turn of the
// event loop. Interface thread only.
class EffectWidget : public QWidget
{
    Q_OBJECT

public:
    EffectWidget();
    ~EffectWidget() override;

    void setName(QString const& name);
    QString name() const;
    void setPixmap(QPixmap const& pixmap);
    QPixmap pixmap() const;
    // The border stays shown while selected, whatever the pointer does.
    void setSelected(bool selected);
    bool isSelected() const;
    void setFavourite(bool favourite);
    bool isFavourite() const;
    void setChecked(bool checked);
    bool isChecked() const;
    // A removable tile shows its remove button while the pointer is over the thumbnail.
    void setRemovable(bool removable);
    bool isRemovable() const;
    // The new-item mark in front of the name.
    void setNotify(bool notify);
    bool isNotify() const;
    bool isEditing() const;
    // The border's colour now (transparent when none shows); the thumbnail, which takes the clicks.
    QColor borderColor() const;
    QWidget* thumbnailWidget() const;
    QWidget* nameWidget() const;

public slots:
    void updateTheme();
    void onElidedChanged();
    void beginEditing();
    void onEditingFinished();
    // Ends a rename without asking for one.
    void endEditing();

signals:
    void activated(bool controlPressed);
    void toggleFavouriteRequested();
    void removeRequested();
    // Whatever was typed, also an empty or unchanged name: the receiver decides.
    void renameRequest(QString const& newName);
    void mouseEntered();

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    class Thumbnail;
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::tools::effects
