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

} // namespace

QStringList FontsComboBox::offeredFamilies()
{
    QFontDatabase const database;
    QStringList offered;
    for (QString const& family : database.families())
        if (!isTexMathFamily(family) && writesAScript(database, family))
            offered.append(family);
    return offered;
}

class FontsComboBox::Impl : public QObject
{
public:
    Impl(FontsComboBox* widget, bool previewFonts)
        : widget(widget), previewFonts(previewFonts), comboBox(new ComboBox(true, widget))
    {
        comboBox->setFixedHeight(30_dpy);
        // The box holds the field at its height: squeezed lower, it cut off the field's bottom edge.
        widget->setFixedHeight(30_dpy);
        comboBox->setSearchEnabled(true);
        connect(comboBox, &ComboBox::activated, widget, &FontsComboBox::fontChanged);
        connect(comboBox, &ComboBox::itemPinChanged, this, &Impl::pinnedByUser);

        settings::Settings* const uiSettings = settings::uiSettings();
        QStringList const pinned = uiSettings->pinnedFonts();
        auto const theme = common::currentTheme();
        QFont itemFont = theme ? theme->textFont() : QFont();
        for (QString const& family : offeredFamilies()) {
            if (previewFonts)
                itemFont.setFamily(family);
            comboBox->addItem(family, QVariant(), true, pinned.contains(family, Qt::CaseSensitive), itemFont);
        }
        connect(uiSettings, &settings::Settings::pinnedFontChanged, this, &Impl::pinUpdated);

        auto* const layout = new QHBoxLayout(widget);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(comboBox);
        retranslateUI();
    }

    void retranslateUI() { comboBox->setPlaceholderText(QCoreApplication::translate("DrawTab", "Search...")); }

    void pinnedByUser(int index, bool pinned)
    {
        settings::uiSettings()->updatePinnedFont(comboBox->itemText(index), pinned);
    }

    // Every font chooser alive hears of a pin made in any of them.
    void pinUpdated(QString const& family, bool pinned)
    {
        for (int i = 0; i < comboBox->count(); ++i)
            if (comboBox->itemText(i) == family)
                comboBox->setPinnedItem(pinned, i);
    }

    FontsComboBox* widget;
    bool previewFonts;
    ComboBox* comboBox;
};

FontsComboBox::FontsComboBox(bool previewFonts, QWidget* parent) : QWidget(parent)
{
    d = new Impl(this, previewFonts);
}

FontsComboBox::~FontsComboBox()
{
    delete d;
}

void FontsComboBox::setCurrentFont(QFont const& font)
{
    d->comboBox->setCurrentIndex(d->comboBox->findText(font.family()));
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
