#pragma once

#include "ui/tools/titles/thumbnail.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QMap>
#include <QString>

namespace ui::tools::lower_third {

// The animations a title enters with; the numbers are those the engine keeps.
enum class AnimationType : int
{
    None = 0,
    Crossfade = 1,
    Custom = 2,
    FadeInLeft = 3,
    FadeInRight = 4,
    FadeInDown = 5,
    FadeInUp = 6,
    BackInDown = 7,
    FadeInTopLeft = 8,
    BounceIn = 9,
    BounceDown = 10,
    BounceLeft = 11,
    BounceRight = 12,
    BounceUp = 13,
    FlipInX = 14,
    FlipInY = 15,
};

// What the title editor's presenter drives.
class IPresetView
{
public:
    virtual void setPresetName(QString const& name) = 0;
    virtual void setTitleText(QString const& text) = 0;
    virtual void setTitleFont(QFont const& font) = 0;
    virtual void setTitleColorText(QColor const& color) = 0;
    virtual void setTitleColorBackground(QColor const& color) = 0;
    virtual void enableTitleColorBackground(bool enabled) = 0;
    virtual void setSubtitleVisible(bool visible) = 0;
    virtual void setSubtitleText(QString const& text) = 0;
    virtual void setSubtitleFont(QFont const& font) = 0;
    virtual void setSubtitleColorText(QColor const& color) = 0;
    virtual void setSubtitleColorBackground(QColor const& color) = 0;
    virtual void enableSubtitleColorBackground(bool enabled) = 0;
    virtual void setAutoTurnOffAfterSecRange(int minimum, int maximum) = 0;
    virtual void setAutoTurnOffAfterSec(int seconds) = 0;
    // Whether the "longest time" error shows, and the seconds it names.
    virtual void setAutoTurnOffAfterSecError(bool shown, int maximumSeconds) = 0;
    virtual void setTheme(QString const& packagePath, QImage const& image) = 0;
    // The packages to choose from, by path.
    virtual void activatedThemeChoice(QMap<QString, Thumbnail> const& themes) = 0;
    virtual void setPresetEnabled(bool enabled) = 0;
    virtual void setAnimation(AnimationType const& type) = 0;
    // Whether the title's package brings an animation of its own.
    virtual void setCustomAnimationAvailable(bool available) = 0;
    // The title, or the lower third object holding it, is gone: the editor has nothing left to edit.
    virtual void presetRemoved() = 0;

protected:
    ~IPresetView() = default;
};

} // namespace ui::tools::lower_third
