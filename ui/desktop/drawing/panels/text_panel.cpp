/*
 * Fills three dependent lists from the font database and keeps them in step with m_font. The
 * refresh runs one way: updateFamilies calls updateStyles, which calls updateSizes, so a change at
 * one level rebuilds those below it. A pick in any list is turned into a font by
 * onFontOptionPicked, which shows it through setFont before emitting it. Palette clicks are passed
 * straight on as colorSelected.
 */
#include "ui/desktop/drawing/panels/text_panel.h"

#include "ui/common/types/dpi.h"
#include "ui/controls/combo_box/combo_box.h"
#include "ui/desktop/drawing/panels/palette.h"

#include <QFontInfo>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace ui::desktop::drawing {

using common::types::DPIX;
using common::types::DPIY;

TextPanel::TextPanel()
    : m_palette(new Palette()), m_families(new controls::ComboBox(false)), m_styles(new controls::ComboBox(false)),
      m_sizes(new controls::ComboBox(false))
{
    setFixedWidth(int(DPIX(216)));
    m_families->setObjectName(QStringLiteral("families"));
    m_styles->setObjectName(QStringLiteral("styles"));
    m_sizes->setObjectName(QStringLiteral("sizes"));

    auto* const layout = new QVBoxLayout(this);
    layout->setContentsMargins(int(DPIX(16)), int(DPIY(16)), int(DPIX(16)), int(DPIY(16)));
    layout->setSpacing(0);
    layout->addWidget(m_palette);
    layout->addSpacing(int(DPIY(16)));
    m_families->setFixedHeight(int(DPIY(30)));
    m_families->setSearchEnabled(true);
    layout->addWidget(m_families);
    layout->addSpacing(int(DPIY(8)));
    auto* const row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(int(DPIX(8)));
    // Styles and sizes fill the row exactly: 108 + 8 + 68 is 184, the panel's 216 less its two
    // margins of 16.
    m_styles->setFixedSize(int(DPIX(108)), int(DPIY(30)));
    m_sizes->setFixedSize(int(DPIX(68)), int(DPIY(30)));
    row->addWidget(m_styles);
    row->addWidget(m_sizes);
    layout->addLayout(row);

    connect(m_palette, &Palette::colorClicked, this, &TextPanel::colorSelected);
    for (controls::ComboBox* const list : {m_families, m_styles, m_sizes})
        connect(list, &controls::ComboBox::activated, this, &TextPanel::onFontOptionPicked);
    updateFamilies();
}

TextPanel::~TextPanel() = default;

// m_font is stored first because updateStyles and updateSizes read it. The family list is only
// searched, not rebuilt; for a family it lacks, its selection stays as it was while the other two
// lists are still refilled.
void TextPanel::setFont(QFont const& font)
{
    m_font = font;
    int const index = m_families->findText(font.family());
    if (index >= 0)
        m_families->setCurrentIndex(index);
    updateStyles();
}

void TextPanel::updateFamilies()
{
    m_families->clear();
    for (QString const& family : m_fonts.families()) {
        m_families->addItem(family, QVariant(), true, false, QFont());
        if (family == m_font.family())
            m_families->setCurrentIndex(m_families->count() - 1);
    }
    updateStyles();
}

void TextPanel::updateStyles()
{
    // QFontInfo names the family really used for display, which differs from the requested one
    // when the system substitutes a font.
    QString const family = QFontInfo(m_font).family();
    QString const current = m_fonts.styleString(m_font);
    m_styles->clear();
    for (QString const& style : m_fonts.styles(family)) {
        m_styles->addItem(style, QVariant(), true, false, QFont());
        if (style == current)
            m_styles->setCurrentIndex(m_styles->count() - 1);
    }
    updateSizes();
}

void TextPanel::updateSizes()
{
    QString const style = QFontInfo(m_font).styleName();
    QList<int> sizes = m_fonts.smoothSizes(m_font.family(), style);
    // Falls back step by step, from the smooth sizes to the point sizes and then to Qt's standard
    // list, so a font for which the database reports no sizes still offers a choice.
    if (sizes.isEmpty())
        sizes = m_fonts.pointSizes(m_font.family(), style);
    if (sizes.isEmpty())
        sizes = QFontDatabase::standardSizes();
    m_sizes->clear();
    for (int const size : sizes) {
        // The number is also stored as item data, from which onFontOptionPicked reads it back
        // without parsing the label. A font sized in pixels has a pointSize of -1 and matches no
        // entry.
        m_sizes->addItem(QString::number(size), size, true, false, QFont());
        if (size == m_font.pointSize())
            m_sizes->setCurrentIndex(m_sizes->count() - 1);
    }
}

void TextPanel::onFontOptionPicked()
{
    // All three choices are read before setFont, which clears and refills the style and size
    // lists. After a family change the style text still comes from the previous family's list, and
    // the font database resolves the combination. With no size selected, the current font's point
    // size is kept.
    QString const family = m_families->currentText();
    QString const style = m_styles->currentText();
    int const size =
        m_sizes->currentIndex() >= 0 ? m_sizes->itemData(m_sizes->currentIndex()).toInt() : m_font.pointSize();
    QFont const picked = m_fonts.font(family, style, size);
    setFont(picked);
    emit fontSelected(picked);
}

} // namespace ui::desktop::drawing

#include "moc_text_panel.cpp"
