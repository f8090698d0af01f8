#pragma once

#include <QFont>
#include <QWidget>

class QMargins;

namespace ui::settings {
class Settings;
}

namespace ui::controls {

// The font chooser of the text and title tools: a searchable drop-down list of every family the font database
// knows, each drawn in its own typeface when asked for, in which the user pins favourite families. The pins live in
// the persisted interface settings, so they survive a restart and show in every font chooser on the same settings
// at once.
class FontsComboBox : public QWidget
{
    Q_OBJECT

public:
    // previewFonts: each row is drawn in its own family rather than the theme's text font. The settings hold the
    // pins and are not owned; without them nothing shows pinned and a pin lasts only in this chooser.
    FontsComboBox(bool previewFonts, settings::Settings* settings, QWidget* parent = nullptr);
    ~FontsComboBox() override;

    // Shows the row of the font's family.
    void setCurrentFont(QFont const& font);
    // The family shown, with no size, weight or style of its own.
    QFont currentFont() const;

    void setToolTip(QString const& text, Qt::Edge const& edge);
    void setToolTip(QString const& text);
    void setToolTipMargins(QMargins const& margins);

    // The families the chooser lists, in the font database's order: those that write some script. TeX's math
    // and symbol fonts (cmex10, msam10 and the like, which LyX and TeX install system-wide) are left out: their
    // glyphs sit at the places of letters, so that a title typed in one shows symbols instead of its text.
    static QStringList offeredFamilies();

signals:
    // The user chose a row.
    void fontChanged();

protected:
    void changeEvent(QEvent* event) override;

private:
    class Impl;
    Impl* d = nullptr;
};

} // namespace ui::controls
