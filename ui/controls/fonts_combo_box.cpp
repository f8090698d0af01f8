#include "ui/controls/fonts_combo_box.h"

#include "ui/common/theme/theme.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/combo_box/combo_box.h"
#include "ui/settings/settings.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QMargins>
#include <QRegularExpression>
#include <QSet>

namespace ui::controls {

namespace {

// The math, symbol and TeX-encoded families of Computer Modern, the AMS fonts and their companions, as TeX
// distributions and LyX install them: a name and a design size.
bool isTexMathFamily(QString const& family)
{
    static QRegularExpression const pattern(
        QStringLiteral("^(cmex|cmmi|cmsy|cmr|cmbx|cmtt|cmss|esint|eufm|eurm|msam|msbm|rsfs|stmary|wasy)\\d+$"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern.match(family).hasMatch();
}

// A family whose only writing system is Symbol (or none) writes no language.
bool writesAScript(QFontDatabase const& database, QString const& family)
{
    for (QFontDatabase::WritingSystem const system : database.writingSystems(family))
        if (system != QFontDatabase::Any && system != QFontDatabase::Symbol)
            return true;
    return false;
}

// The family's name without the foundry that the font database adds in brackets when more than one foundry makes
// a family ("C059 [urw]" and "C059 [UKWN]" for the same URW face): the text tools set a family by its name, and the
// font matcher picks a foundry itself. Some foundry names end in spaces ("[URW ]").
QString withoutFoundry(QString const& family)
{
    static QRegularExpression const foundry(QStringLiteral("^(.*\\S)\\s*\\[[^\\[\\]]*\\]$"));
    QRegularExpressionMatch const match = foundry.match(family);
    return match.hasMatch() ? match.captured(1) : family;
}

} // namespace

QStringList FontsComboBox::offeredFamilies()
{
    QFontDatabase const database;
    QStringList offered;
    QSet<QString> seen;
    for (QString const& family : database.families()) {
        if (isTexMathFamily(family) || !writesAScript(database, family))
            continue;
        // One row per family, where the database names it once per foundry.
        QString const name = withoutFoundry(family);
        if (seen.contains(name))
            continue;
        seen.insert(name);
        offered.append(name);
    }
    return offered;
}

class FontsComboBox::Impl : public QObject
{
public:
    Impl(FontsComboBox* widget, bool previewFonts, ui::settings::Settings* settings)
        : widget(widget), previewFonts(previewFonts), settings(settings), comboBox(new ComboBox(true, widget))
    {
        comboBox->setFixedHeight(30_dpy);
        // The box holds the field at its height: squeezed lower, it cut off the field's bottom edge.
        widget->setFixedHeight(30_dpy);
        comboBox->setSearchEnabled(true);
        connect(comboBox, &ComboBox::activated, widget, &FontsComboBox::fontChanged);
        connect(comboBox, &ComboBox::itemPinChanged, this, &Impl::pinnedByUser);

        // A pin saved under a foundry's name, as the list offered families before, pins the family.
        QStringList pinned = settings ? settings->pinnedFonts() : QStringList();
        for (QString& family : pinned)
            family = withoutFoundry(family);
        auto const theme = common::currentTheme();
        QFont itemFont = theme ? theme->textFont() : QFont();
        for (QString const& family : offeredFamilies()) {
            if (previewFonts)
                itemFont.setFamily(family);
            comboBox->addItem(family, QVariant(), true, pinned.contains(family, Qt::CaseSensitive), itemFont);
        }
        if (settings)
            connect(settings, &ui::settings::Settings::pinnedFontChanged, this, &Impl::pinUpdated);

        auto* const layout = new QHBoxLayout(widget);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(comboBox);
        retranslateUI();
    }

    void retranslateUI() { comboBox->setPlaceholderText(QCoreApplication::translate("DrawTab", "Search...")); }

    void pinnedByUser(int index, bool pinned)
    {
        if (!settings)
            return;
        QString const family = comboBox->itemText(index);
        // Unpinned, the family goes with the pins saved under its foundries' names, which would pin it again.
        if (!pinned)
            for (QString const& saved : settings->pinnedFonts())
                if (saved != family && withoutFoundry(saved) == family)
                    settings->updatePinnedFont(saved, false);
        settings->updatePinnedFont(family, pinned);
    }

    // Every font chooser alive hears of a pin made in any of them.
    void pinUpdated(QString const& pinnedFamily, bool pinned)
    {
        QString const family = withoutFoundry(pinnedFamily);
        for (int i = 0; i < comboBox->count(); ++i)
            if (comboBox->itemText(i) == family)
                comboBox->setPinnedItem(pinned, i);
    }

    FontsComboBox* widget;
    bool previewFonts;
    ui::settings::Settings* const settings;
    ComboBox* comboBox;
};

FontsComboBox::FontsComboBox(bool previewFonts, ui::settings::Settings* settings, QWidget* parent) : QWidget(parent)
{
    d = new Impl(this, previewFonts, settings);
}

FontsComboBox::~FontsComboBox()
{
    delete d;
}

void FontsComboBox::setCurrentFont(QFont const& font)
{
    // A text saved with a foundry's name in its family shows the family's row.
    d->comboBox->setCurrentIndex(d->comboBox->findText(withoutFoundry(font.family())));
}

QFont FontsComboBox::currentFont() const
{
    return QFont(d->comboBox->currentText(), -1, -1, false);
}

void FontsComboBox::setToolTip(QString const& text, Qt::Edge const& edge)
{
    d->comboBox->setToolTip(text, edge);
}

void FontsComboBox::setToolTip(QString const& text)
{
    d->comboBox->setToolTip(text);
}

void FontsComboBox::setToolTipMargins(QMargins const& margins)
{
    d->comboBox->setToolTipMargins(margins);
}

void FontsComboBox::changeEvent(QEvent* event)
{
    // Until the parts exist there is nothing to translate.
    if (event->type() == QEvent::LanguageChange && d)
        d->retranslateUI();
    else
        QWidget::changeEvent(event);
}

} // namespace ui::controls

#include "moc_fonts_combo_box.cpp"
