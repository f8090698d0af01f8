#pragma once

#include <QSet>
#include <QString>

namespace core::video::lower_third {

// The font families installed when it is first asked, for the title readers: a family a package or the settings
// name that is not among them is drawn in Roboto instead.
//
// The set is taken once and never refreshed, so the program registers its own fonts (the Roboto faces of its
// resources) before the first call of instance(); a font registered later is not known here.
//
// Threads: instance() may be called from any thread, the first call included (the object is made once, under the
// language's guard of a function-local static); the set is not changed afterwards, so exists() needs no lock.
class FontFamilyChecker
{
public:
    static FontFamilyChecker const& instance();

    // Exact and case-sensitive.
    bool exists(QString const& family) const;

    FontFamilyChecker(FontFamilyChecker const&) = delete;
    FontFamilyChecker& operator=(FontFamilyChecker const&) = delete;

private:
    FontFamilyChecker();
    ~FontFamilyChecker() = default;

    QSet<QString> m_families;
};

} // namespace core::video::lower_third
