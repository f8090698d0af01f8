/*
 * Keeps a fill colour and the name derived from it in step, at construction and on each change.
 */
#include "libcore/video/source/info/blank_info.h"

#include "libcore/misc/colors.h"

namespace core::video::source::info {

BlankInfo::BlankInfo() : BlankInfo(QColor(Qt::black)) {}

BlankInfo::BlankInfo(QColor const& color) : DurationInfo(Type::Blank, core::misc::colorName(color)), m_color(color) {}

BlankInfo::~BlankInfo() = default;

void BlankInfo::setColor(QColor const& color)
{
    // QColor equality also compares the colour model: the same red given as HSV instead of RGB
    // counts as a change.
    if (color == m_color)
        return;
    m_color = color;
    // The colour is stored first, so whatever reacts to the renaming already reads the new one.
    setName(core::misc::colorName(color));
    emit colorChanged();
}

bool BlankInfo::compare(Info const* other) const
{
    return DurationInfo::compare(other) && static_cast<BlankInfo const*>(other)->m_color == m_color;
}

} // namespace core::video::source::info

#include "moc_blank_info.cpp"
