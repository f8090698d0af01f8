#pragma once

// Pictures of the pack list in both built-in themes, for a person to look at: plain, a row under the pointer, a
// pinned pack, a pack marked new and a name being edited. The 100 % and 200 % sheets are two entries of the folder's
// program.

#include "tests/support/pictures.h"
#include "tests/ui/legibility.h"
#include "tests/ui/tools/effects/pack_list_fixture.h"
#include "ui/common/types/dpi.h"

namespace pack_list_test {

class PackListPictures : public PackListTest
{
protected:
    void drawAll(char const* scale)
    {
        for (auto const& which : test_support::standardThemes()) {
            loadTheme(which.theme);
            QString const suffix = QStringLiteral("_%1_%2").arg(QLatin1String(which.name), QLatin1String(scale));
            drawStates(suffix);
        }
    }

    void drawStates(QString const& suffix)
    {
        ListView* const view = showList(int(300_dpx));
        InfoPtr const all = makeInfo(QStringLiteral("All Effects"), false, false);
        InfoPtr const winter = makeInfo(QStringLiteral("Winter"));
        InfoPtr const neon = makeInfo(QStringLiteral("Neon Lights"));
        InfoPtr const builtIn = makeInfo(QStringLiteral("Animated Pictures"), false, false);
        InfoPtr const longName = makeInfo(QStringLiteral("Birthday and anniversary greetings for the whole family"));
        std::list<InfoPtr> const infos{all, winter, neon, builtIn, longName};
        view->setInfoList(infos);
        host->resize(host->width(), view->sizeHint().height());
        settle();
        keep(QStringLiteral("pack_list_plain") + suffix);

        test_support::moveCursorTo(view->itemWidget(winter), QPoint(20, view->itemWidget(winter)->height() / 2));
        settle();
        keep(QStringLiteral("pack_list_hover") + suffix);
        test_support::moveCursorAway();
        settle();

        winter->setPinned(true);
        view->setInfoList({winter, all, neon, builtIn, longName});
        settle();
        keep(QStringLiteral("pack_list_pinned") + suffix);

        neon->setNotify(true);
        settle();
        keep(QStringLiteral("pack_list_new_mark") + suffix);

        view->beginEditing(neon);
        settle();
        keep(QStringLiteral("pack_list_renaming") + suffix);
        view->endEditing(neon);
        host.reset();
        settle();
    }

    void keep(QString const& name) { test_support::keepPicture(test_support::widgetPicture(*host), name); }
};

} // namespace pack_list_test
