#include "libcore/video/titles/font_family_checker.h"

#include <QFontDatabase>

namespace core::video::lower_third {

FontFamilyChecker::FontFamilyChecker()
{
    QStringList const families = QFontDatabase().families(QFontDatabase::Any);
    m_families = QSet<QString>(families.begin(), families.end());
}

FontFamilyChecker const& FontFamilyChecker::instance()
{
    // Never destroyed: titles are read until the very end of the program, from any thread.
    static FontFamilyChecker const* const checker = new FontFamilyChecker();
    return *checker;
}

bool FontFamilyChecker::exists(QString const& family) const
{
    return m_families.contains(family);
}

} // namespace core::video::lower_third
