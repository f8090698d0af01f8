#pragma once

#include "ui/tools/titles/i_preset_view.h"

#include <QColor>
#include <QFont>
#include <QString>

namespace core::facade {
class Facades;
}

namespace ui::tools::lower_third {

// The logic of one title editor over the Objects facade: mirrors one title of a lower third object into the view
// and turns each change the user makes into one facade command. It keeps no copy of the title: it reads it whenever
// it refreshes the view or changes one field, and refreshes when the facade reports a change, its own included. It
// names the object and the title by their IDs only, so an editor that outlives either acts on nothing and is told
// the title is gone. Without facades (a null pointer) nothing is shown or driven. UI thread only.
class PresetPresenter
{
public:
    PresetPresenter(IPresetView* view, core::facade::Facades* core, int objectId, int titleId);
    ~PresetPresenter();
    PresetPresenter(PresetPresenter const&) = delete;
    PresetPresenter& operator=(PresetPresenter const&) = delete;

    // Once, when the view is complete.
    void init();

    void activateThemeChoice();
    // The title takes the package's look and keeps its texts.
    void activateTheme(QString const& packagePath);
    // Off hides whichever title is shown.
    void enablePreset(bool enabled);
    void importTheme(QString const& sourcePath);
    void exportTheme(QString const& targetPath);
    void removeTheme(QString const& packagePath);
    void changePresetName(QString const& name);
    void changeTitleText(QString const& text);
    void changeTitleFont(QFont const& font);
    void changeTitleColorText(QColor const& color);
    void changeTitleColorBackground(QColor const& color);
    void changeSubtitleText(QString const& text);
    void changeSubtitleFont(QFont const& font);
    void changeSubtitleColorText(QColor const& color);
    void changeSubtitleColorBackground(QColor const& color);
    void changeAnimation(AnimationType const& type);
    // At most 60 seconds: a longer time shows the error and stores 60, the value the field then shows.
    void changeAutoTurnOffAfterSec(int seconds);
    void duplicateLowerThird();
    void saveLowerThird(QString const& name);
    void removePreset();
    // The name the package gives itself; empty for one that cannot be read.
    QString getThemeName(QString const& packagePath) const;
    void changeThemeName(QString const& packagePath, QString const& name);

    // The longest hide-after time the editor takes.
    static constexpr int maxAutoTurnOffSec = 60;

private:
    class Impl;
    Impl* d;
};

} // namespace ui::tools::lower_third
