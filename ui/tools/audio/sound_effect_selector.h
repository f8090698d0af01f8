#pragma once

#include "ui/tools/audio/effect_menu_popup.h"

#include <QString>
#include <QWidget>

#include <list>
#include <memory>

namespace ui::tools::audio {

// One row of a sound source's effect list: the effect's name (a click on it opens the menu of the effects on
// offer), the check box that makes it the active effect, and the delete button. The row only reports clicks; its
// owner decides what they do.
class SoundEffectItem : public QWidget
{
    Q_OBJECT

public:
    explicit SoundEffectItem(QWidget* parent = nullptr);
    ~SoundEffectItem() override;

    void setEffectName(QString const& name);
    QString effectName() const;
    // The check box: whether the row's effect is the active one. Shown without a signal.
    void setChecked(bool checked);
    bool isChecked() const;

signals:
    void effectNameClicked();
    // The box has already flipped; isChecked() tells to what.
    void enableCheckBoxClicked();
    void removeRequested();

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

// A short personal list of sound effects for one sound source, of which one may be the active effect: rows can be
// added (with the default effect's name), removed, and renamed by picking another effect from the menu a row's name
// opens. The block knows nothing of the engine: its owner tells it the effects on offer (the provider), the stored
// rows and the active effect, and answers its signals by asking the engine, which reports the effect back through
// setSelectedEffect. Rows may repeat a name; every row with the active effect's name shows a checked box.
class SoundEffectSelector : public QWidget
{
    Q_OBJECT

public:
    SoundEffectSelector(EffectMenuPopup::EffectsProvider provider, QString const& defaultEffectName,
                        QWidget* parent = nullptr);
    ~SoundEffectSelector() override;

    // Replaces the rows, one per name in order; emits nothing.
    void setEffectList(std::list<QString> const& names);
    std::list<QString> effectList() const;
    // Makes the name the active effect (empty: none), checking exactly the rows of that name; a name no row carries
    // gets a row of its own, which counts as a change of the list (effectListChanged).
    void setSelectedEffect(QString const& name);
    QString selectedEffect() const;

    // The rows in display order, and the menu open for one of them (null while none is open).
    std::list<SoundEffectItem*> rows() const;
    EffectMenuPopup* openMenu() const;

signals:
    // The row names changed through the block itself (added, removed, renamed, or a row appended for the active
    // effect), not through setEffectList.
    void effectListChanged();
    // The user asks for newEffect to be the active effect; empty asks for none. The rows stay as they are until the
    // owner calls setSelectedEffect.
    void effectActivated(QString const& newEffect);

protected:
    void changeEvent(QEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::tools::audio
