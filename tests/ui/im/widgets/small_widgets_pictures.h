/*
 * Draws small widgets into a throwaway host window and saves a picture of each state. One pass per
 * standard theme loads the theme, then builds a new host for each widget group, fills its layout,
 * shows it and saves it. The theme must be loaded before the host is built, because the host
 * copies the theme's background colour into its palette once.
 */
#pragma once

// The banner, the spinner and the line edit in their states, in both themes, kept for a person to look at; the
// programs at 100 % and at 200 % (QT_FONT_DPI) share them, and the scale names the pictures.

#include "tests/support/pictures.h"
#include "tests/ui/legibility.h"
#include "tests/ui/themed_widgets.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/helpers/dpi.h"
#include "ui/im/widgets/come_out_text.h"
#include "ui/im/widgets/im_line_edit.h"
#include "ui/im/widgets/load_animation.h"

#include <QVBoxLayout>

namespace im_widgets_pictures_test {

class ImSmallWidgetsPictures : public test_support::ThemedWidgets
{
protected:
    void TearDown() override
    {
        // The window and its child widgets go before the base fixture is torn down.
        host.reset();
        test_support::ThemedWidgets::TearDown();
    }

    // The logical DPI as a percentage of 72: 72 gives 100 and 144 gives 200.
    static QString scale() { return QString::number(ui::helpers::logicalDpiY() * 100 / 72); }

    // Settles before taking the picture. State, theme and scale together form the name, so a
    // repeated state within one theme would reuse a name.
    void keep(QString const& theme, QString const& state)
    {
        settle();
        test_support::keepWidgetPicture(*host, QStringLiteral("im_small_widgets_%1_%2_%3").arg(state, theme, scale()));
    }

    void makeHost()
    {
        // Replacing the host deletes the previous window with its children, so widget pointers
        // from an earlier group must not be used afterwards.
        host = std::make_unique<QWidget>();
        QPalette palette = host->palette();
        palette.setColor(QPalette::Window, application->themeManager()->currentTheme()->backgroundMiddle());
        host->setPalette(palette);
        host->setAutoFillBackground(true);
        layout = new QVBoxLayout(host.get());
        host->resize(ui::helpers::considerDpiX(320), ui::helpers::considerDpiY(160));
    }

    void drawEveryStateInBothThemes()
    {
        for (test_support::StandardThemeCase const& theme : test_support::standardThemes()) {
            application->themeManager()->load(ui::common::theme::standardThemePath(theme.theme));
            QString const name = QString::fromLatin1(theme.name);

            makeHost();
            // Made without a parent; adding it to the layout hands it to the host.
            auto* const banner = new ui::im::ComeOutText();
            layout->addWidget(banner);
            layout->addStretch();
            showTopLevel(host.get());
            banner->setText(QStringLiteral("This contact has not accepted your request yet; you can write once it "
                                           "does"));
            keep(name, QStringLiteral("banner_out"));
            banner->setText(QStringLiteral("A short notice"));
            settle();
            keep(name, QStringLiteral("banner_short"));

            makeHost();
            auto* const spinner = new ui::im::LoadAnimation(QColor(0x38, 0xbe, 0xf4), host.get());
            layout->addWidget(spinner);
            showTopLevel(host.get());
            keep(name, QStringLiteral("spinner_0"));
            // Steps the animation by calling the slot by name, which works only while the name
            // matches one known to Qt's meta-object system.
            for (int i = 0; i < 6; ++i)
                QMetaObject::invokeMethod(spinner, "onTimeout");
            keep(name, QStringLiteral("spinner_120"));

            makeHost();
            auto* const plain = new ui::im::ImLineEdit(host.get());
            plain->setPlaceholderText(QStringLiteral("Username#0000 or e-mail"));
            auto* const filled = new ui::im::ImLineEdit(host.get());
            filled->setText(QStringLiteral("ann#0001"));
            auto* const checking = new ui::im::ImLineEdit(host.get());
            checking->setAnimationEnabled(true);
            checking->setText(QStringLiteral("bob@example.com"));
            layout->addWidget(plain);
            layout->addWidget(filled);
            layout->addWidget(checking);
            showTopLevel(host.get());
            keep(name, QStringLiteral("line_edits"));
        }
    }

    std::unique_ptr<QWidget> host;
    // Owned by the host, so it is valid only as long as that host lives.
    QVBoxLayout* layout = nullptr;
};

} // namespace im_widgets_pictures_test
