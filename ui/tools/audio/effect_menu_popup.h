#pragma once

#include "ui/controls/list.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace ui::tools::audio {

class SoundEffectItem;

// One entry of the sound effect menu: a check mark, shown while the entry is selected, and the effect's name.
class EffectMenuItem : public ui::controls::ListItem
{
    Q_OBJECT

public:
    explicit EffectMenuItem(QString const& name, QWidget* parent = nullptr);
    ~EffectMenuItem() override;

    QString text() const;
    bool isCheckShown() const;

    void onSelected(bool selected) override;

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

// The menu of the sound effects on offer, opened from an effect row: a window of its own that closes on a click
// outside it, lists the offered effects (untranslated, in the provider's order, 17 rows at most before it scrolls)
// and reports the one the user picks. It can be dragged by its ground.
class EffectMenuPopup : public QWidget
{
    Q_OBJECT

public:
    struct EffectInfo
    {
        // The effect's name as the engine knows it.
        QString name;
    };
    // Asked once, when a menu is built.
    using EffectsProvider = std::function<std::vector<EffectInfo>()>;

    // A menu without a parent: its opener owns it and deletes it once it has hidden.
    EffectMenuPopup(SoundEffectItem* attachedItem, EffectsProvider const& provider, QWidget* parent = nullptr);
    ~EffectMenuPopup() override;

    // The row the menu was opened for; null once that row has gone.
    SoundEffectItem* attachedItem() const;
    // Selects the first entry of that name; none when no entry has it.
    void setCurrentEffect(QString const& name);
    // The list of the entries, for the opener's tests.
    ui::controls::List* list() const;

signals:
    // The user picked an entry.
    void currentEffectChanged(QString const& name);
    void hidden();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::tools::audio
