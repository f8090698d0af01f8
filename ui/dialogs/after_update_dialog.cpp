/*
 * Builds the window that lists the changes of an update. The constructor does all the work in a
 * fixed order: icons are registered, the controls are made, the JSON is turned into sections
 * inside the scroll area, and the layouts are put together last from the finished controls. Each
 * known JSON key leads to a small factory that makes one section, a grid with an icon, a heading
 * and one wrapped label per text. Both closing controls end in reject(), and the link opens a web
 * page without closing the dialog.
 */
#include "ui/dialogs/after_update_dialog.h"

#include "libcore/misc/urls.h"
#include "libcore/misc/version.h"
#include "ui/common/color_table.h"
#include "ui/common/dialog_buttons.h"
#include "ui/common/types/dpi.h"
#include "ui/containers/scrolling/scroll_area.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/iconed_button.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/separator.h"
#include "ui/controls/svg_icon_widget.h"
#include "ui/fonts.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QSpacerItem>
#include <QUrl>
#include <QVBoxLayout>

#include <functional>

// The icons live in this library; a static library keeps them only when something names them.
static void initAfterUpdateIcons()
{
    // The macro declares a function of the global namespace, so it cannot be used inside
    // ui::dialogs; that is why this wrapper stands outside it.
    Q_INIT_RESOURCE(after_update_icons);
}

namespace ui::dialogs {

namespace {

QColor const kTitleColor(QStringLiteral("#3E484D"));

} // namespace

// Holds plain pointers to widgets that belong to the dialog through Qt's parent links, so
// destroying Impl deletes none of them.
struct AfterUpdateDialog::Impl
{
    explicit Impl(AfterUpdateDialog* dialog, QByteArray const& changesJson);

    // Returns a new layout without a parent; the caller must add it to another layout, which then
    // owns it.
    QLayout* createChangesItem(QString const& iconPath, QString const& title, QJsonArray const& entries);
    void createSeePrevChangesButton();
    void fillChanges(QByteArray const& changesJson);

    AfterUpdateDialog* dialog;
    controls::IconedButton* closeButton = nullptr;
    controls::PlainText* title = nullptr;
    controls::PlainText* subtitle = nullptr;
    containers::scrolling::ScrollArea* changes = nullptr;
    controls::FlatButton* seePreviousButton = nullptr;
    common::DialogButtons* buttons = nullptr;
};

AfterUpdateDialog::Impl::Impl(AfterUpdateDialog* dialog, QByteArray const& changesJson) : dialog(dialog)
{
    // Has to come before the first icon path below is used, since the paths lead into this
    // resource.
    initAfterUpdateIcons();

    closeButton = new controls::IconedButton(QStringLiteral(":images/dialogs/close"), dialog);
    closeButton->setCursor(Qt::PointingHandCursor);
    closeButton->setToolTip(QCoreApplication::translate("Mix", "Close"));
    // Queued, so that the dialog closes only once the click has been handled.
    QObject::connect(
        closeButton, &controls::BaseButton::clicked, dialog, [dialog] { dialog->reject(); }, Qt::QueuedConnection);

    title = new controls::PlainText(dialog);
    title->setFont(ui::fonts::medium(14));
    title->setTextColor(kTitleColor);
    title->setText(QCoreApplication::translate("AfterUpdateDialog", "Vezmora has been updated"));

    subtitle = new controls::PlainText(dialog);
    subtitle->setFont(ui::fonts::regular(10));
    subtitle->setTextColor(kTitleColor);
    subtitle->setText(QCoreApplication::translate("AfterUpdateDialog", "See what's new in version %1")
                          .arg(core::misc::applicationVersion()));

    changes = containers::scrolling::ScrollArea::createWithStyledBar(dialog);
    // Needs the scroll area from the line above, because fillChanges() puts its content there.
    fillChanges(changesJson);

    createSeePrevChangesButton();

    // The only button is the Ok one under the text "Close", so its signal is okButtonClicked, and
    // it ends in the same reject() as the cross.
    buttons = new common::DialogButtons(dialog, common::DialogButtons::Ok);
    buttons->changeOkButtonText(QCoreApplication::translate("Mix", "Close"));
    buttons->setFixedHeight(41_dpy);
    QObject::connect(
        buttons, &common::DialogButtons::okButtonClicked, dialog, [dialog] { dialog->reject(); }, Qt::QueuedConnection);

    auto* const layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The close cross sits in the top right corner over the centred titles.
    auto* const header = new QGridLayout();
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(0);
    auto* const titles = new QVBoxLayout();
    titles->setContentsMargins(0, 0, 0, 0);
    titles->setSpacing(0);
    titles->addSpacing(23_dpy);
    titles->addWidget(title, 0, Qt::AlignHCenter);
    titles->addSpacing(5_dpy);
    titles->addWidget(subtitle, 0, Qt::AlignHCenter);
    titles->addSpacing(22_dpy);
    auto* const closeRow = new QHBoxLayout();
    closeRow->setContentsMargins(15_dpx, 15_dpy, 15_dpx, 15_dpy);
    closeRow->setSpacing(0);
    closeRow->addWidget(closeButton, 0, Qt::AlignRight | Qt::AlignTop);
    header->addLayout(titles, 0, 0);
    // Both layouts share cell (0, 0), which QGridLayout allows, so they overlap and the row is as
    // tall as the taller one. A column of its own for the cross would push the titles off the
    // centre.
    header->addLayout(closeRow, 0, 0);
    layout->addLayout(header);

    auto* const separator = new controls::Separator(dialog);
    separator->setFixedHeight(1_dpy);
    layout->addWidget(separator);

    auto* const changesRow = new QHBoxLayout();
    changesRow->setContentsMargins(0, 2_dpy, 5_dpx, 0);
    changesRow->setSpacing(0);
    changesRow->addWidget(changes);
    layout->addLayout(changesRow);

    auto* const linkRow = new QHBoxLayout();
    linkRow->setContentsMargins(0, 13_dpy, 14_dpx, 13_dpy);
    linkRow->setSpacing(0);
    linkRow->addWidget(seePreviousButton, 0, Qt::AlignRight);
    layout->addLayout(linkRow);

    layout->addWidget(buttons);
}

void AfterUpdateDialog::Impl::fillChanges(QByteArray const& changesJson)
{
    QJsonDocument const document = QJsonDocument::fromJson(changesJson);
    // Empty or malformed input gives a null document. The scroll area then gets no content widget,
    // and the rest of the dialog is built as usual.
    if (document.isNull())
        return;

    using Section = std::function<QLayout*(QJsonArray const&)>;
    // Works in two steps: the icon path and title are bound now, the entries are passed once the
    // key has been found. The inner lambda copies both strings, because the references would end
    // with the temporaries they are bound to, before the factory is called.
    auto const section = [this](QString const& iconPath, QString const& sectionTitle) -> Section {
        return [this, iconPath, sectionTitle](QJsonArray const& entries) {
            return createChangesItem(iconPath, sectionTitle, entries);
        };
    };
    // Built anew on each call, so the headings are translated into the language in use when the
    // dialog is made.
    QMap<QString, Section> const categories = {
        {QStringLiteral("bugs"), section(QStringLiteral(":images/dialogs/after_update/bugs"),
                                         QCoreApplication::translate("AfterUpdateDialog", "Bug Fixes"))},
        {QStringLiteral("performance"), section(QStringLiteral(":images/dialogs/after_update/performance"),
                                                QCoreApplication::translate("AfterUpdateDialog", "Performance"))},
        {QStringLiteral("improvements"), section(QStringLiteral(":images/dialogs/after_update/improvements"),
                                                 QCoreApplication::translate("AfterUpdateDialog", "Improvements"))},
        {QStringLiteral("features"), section(QStringLiteral(":images/dialogs/after_update/features"),
                                             QCoreApplication::translate("AfterUpdateDialog", "Features"))},
        {QStringLiteral("effects"), section(QStringLiteral(":images/dialogs/after_update/effects"),
                                            QCoreApplication::translate("Mix", "Effects"))},
    };

    auto* const column = new QVBoxLayout();
    column->setContentsMargins(21_dpx, 20_dpy, 21_dpx, 0);
    column->setSpacing(24_dpy);
    // An array document reads as an object without members; QJsonObject lists its keys sorted.
    QJsonObject const object = document.object();
    // The sorted keys fix the order of the sections, whatever order the input has. For example,
    // "performance", "other" and "bugs" give the bugs section, then performance, and "other" is
    // skipped as unknown.
    for (auto it = object.begin(); it != object.end(); ++it) {
        auto const category = categories.constFind(it.key());
        if (category == categories.constEnd())
            continue;
        // A value that is not an array becomes an empty one, which leaves a section with just its
        // heading.
        column->addLayout((*category)(it.value().toArray()));
    }
    // Takes up the height left over, so that a few short sections stay together at the top.
    column->addStretch(0);

    auto* const content = new QWidget(dialog);
    // Setting the layout also moves the labels and icons, created as children of the dialog, under
    // the content widget, so that they scroll with it.
    content->setLayout(column);
    changes->setWidget(content);
}

// Lays out one section: the icon in column 0 and the heading in column 1 of row 0, then the texts
// below the heading, so they line up with it and not with the icon.
QLayout* AfterUpdateDialog::Impl::createChangesItem(QString const& iconPath, QString const& sectionTitle,
                                                    QJsonArray const& entries)
{
    auto* const grid = new QGridLayout();
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(12_dpx);
    grid->setVerticalSpacing(6_dpx);

    grid->addWidget(new controls::SvgIconWidget(iconPath, dialog), 0, 0, Qt::AlignLeft | Qt::AlignVCenter);
    auto* const heading = new controls::PlainText(dialog);
    heading->setFont(ui::fonts::bold(9));
    heading->setTextColor(QColor(QStringLiteral("#9A9A9A")));
    // Upper case is made here, so the translations keep their normal spelling: "Bug Fixes" shows
    // as "BUG FIXES".
    heading->setText(sectionTitle.toUpper());
    grid->addWidget(heading, 0, 1, Qt::AlignLeft | Qt::AlignVCenter);
    // The title row takes the full width.
    grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 1);

    for (int i = 0; i < entries.size(); ++i) {
        auto* const entry = new controls::PlainText(dialog);
        // An element that is not a string gives an empty text but still takes its row.
        entry->setText(entries.at(i).toString());
        entry->setWordWrap(true);
        entry->setTextColor(QColor(QStringLiteral("#595959")));
        entry->setFont(ui::fonts::regular(10));
        // Texts take the odd rows and spacers the even ones after them: entry 0 uses rows 1 and 2,
        // entry 1 rows 3 and 4. Row 0 stays with the heading.
        grid->addWidget(entry, 2 * i + 1, 1, Qt::AlignLeft | Qt::AlignTop);
        grid->addItem(new QSpacerItem(0, 0_dpy, QSizePolicy::Minimum, QSizePolicy::Minimum), 2 * i + 2, 1);
    }
    return grid;
}

// Makes a button that looks like a text link, with background and border switched off. It must run
// before the constructor adds seePreviousButton to its row.
void AfterUpdateDialog::Impl::createSeePrevChangesButton()
{
    seePreviousButton = new controls::FlatButton(QString(), dialog, controls::FlatButton::Custom);
    seePreviousButton->setFont(ui::fonts::regular(9));
    seePreviousButton->setCursor(Qt::PointingHandCursor);
    seePreviousButton->setEnabledBackground(false);
    seePreviousButton->setEnabledBorder(false);
    seePreviousButton->setTextColors(
        common::ColorTable(QColor(QStringLiteral("#1facdf")), QColor(QStringLiteral("#1a93be")),
                           QColor(QStringLiteral("#0076a0")), QColor(QStringLiteral("#7C1FADE0"))));
    seePreviousButton->setText(QCoreApplication::translate("AfterUpdateDialog", "See previous changes"));
    QObject::connect(seePreviousButton, &controls::BaseButton::clicked, dialog, [] {
        // The address is asked for at the click, not when the dialog is built, and an empty one
        // makes the click do nothing.
        QString const link = core::misc::urls::allChanges();
        if (!link.isEmpty())
            QDesktopServices::openUrl(QUrl(link, QUrl::TolerantMode));
    });
}

// The base class is built first, so Impl can already use the dialog as the parent of its widgets.
AfterUpdateDialog::AfterUpdateDialog(QByteArray const& changesJson)
    : DialogWidget(nullptr, true, common::DialogWidgetIndents()), d(std::make_unique<Impl>(this, changesJson))
{}

AfterUpdateDialog::~AfterUpdateDialog() = default;

} // namespace ui::dialogs
