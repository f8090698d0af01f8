/*
 * Builds the form and turns its controls into the panel's signals. Typing emits typedNewAlbumName;
 * the host reads the text with currentTypedName and answers with allowedAlbumName, which switches
 * the create button. The panel keeps no copy of the name: the field's text and the button's
 * enabled state are all there is, and both are reset on each show.
 */
#include "ui/tools/gallery/add_new_album_panel.h"

#include "ui/common/types/dpi.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/iconed_button.h"
#include "ui/controls/line_edit/line_edit.h"
#include "ui/controls/plain_text.h"
#include "ui/fonts.h"
#include "ui/tools/gallery/panel_icons.h"
#include "ui/tools/gallery/panel_rows.h"

#include <QColor>
#include <QCoreApplication>
#include <QEvent>
#include <QPalette>
#include <QVBoxLayout>

namespace ui::tools::gallery {

using ui::common::types::DPIX;
using ui::common::types::DPIY;

class AddNewAlbumPanel::Impl : public QObject
{
public:
    explicit Impl(AddNewAlbumPanel* owner)
        : owner(owner), title(new ui::controls::PlainText(owner)), fieldLabel(new ui::controls::PlainText(owner)),
          nameField(new ui::controls::LineEdit(owner)), createButton(ui::controls::createActionButton(QString())),
          cancelButton(ui::controls::createCancelButton(QString())),
          backButton(new ui::controls::IconedButton(QStringLiteral(":images/gallery/back_button"), owner))
    {
        QColor const textColor(QStringLiteral("#667A83"));
        for (ui::controls::PlainText* const text : {title, fieldLabel}) {
            text->setFont(ui::fonts::mediumPx(DPIY(12)));
            text->setTextColor(textColor);
        }
        title->setContentsMargins(0, DPIY(2), 0, 0);
        nameField->setFont(ui::fonts::regular(9));
        nameField->setFixedSize(DPIX(172), DPIY(24));
        // The two factory functions are given just a text, so the buttons are handed to the form
        // here, which then owns them.
        createButton->setParent(owner);
        cancelButton->setParent(owner);
        createButton->setFixedSize(DPIX(84), DPIY(24));
        cancelButton->setFixedSize(DPIX(84), DPIY(24));
        backButton->setFixedSize(DPIX(18), DPIY(18));
        createButton->setObjectName(QStringLiteral("galleryCreateAlbumButton"));
        cancelButton->setObjectName(QStringLiteral("galleryCancelAlbumButton"));
        backButton->setObjectName(QStringLiteral("galleryAlbumFormBackButton"));
        nameField->setObjectName(QStringLiteral("galleryAlbumNameField"));

        // Signal to signal: each change of the text is passed on, including one made by clear().
        connect(nameField, &ui::controls::LineEdit::textChanged, owner, &AddNewAlbumPanel::typedNewAlbumName);
        connect(createButton, &ui::controls::BaseButton::clicked, this, &Impl::createButtonClicked);
        connect(cancelButton, &ui::controls::BaseButton::clicked, owner, [owner] { emit owner->requestToClose(); });
        connect(backButton, &ui::controls::BaseButton::clicked, owner, [owner] { emit owner->requestToClose(); });

        auto* const layout = new QVBoxLayout(owner);
        layout->setAlignment(Qt::AlignTop);
        layout->setContentsMargins(DPIX(10), DPIY(10), DPIX(14), DPIY(18));
        layout->setSpacing(0);

        // The rows below are indented by their own margins, on top of the 10 that the whole form
        // leaves on the left.
        layout->addLayout(makePanelRow(Qt::AlignLeft | Qt::AlignVCenter, QMargins(), DPIX(10), {backButton, title}));
        layout->addSpacing(DPIY(12));
        layout->addLayout(makePanelRow(Qt::AlignLeft, QMargins(DPIX(6), 0, 0, 0), 0, {fieldLabel}));
        layout->addSpacing(DPIY(4));
        layout->addLayout(makePanelRow(Qt::AlignLeft, QMargins(DPIX(4), 0, 0, 0), 0, {nameField}));
        layout->addSpacing(DPIY(18));
        // The two buttons and the gap add up to 84 + 4 + 84 = 172, the width of the name field,
        // and both rows are indented by 4, so their edges line up. A change to one width needs the
        // other.
        layout->addLayout(
            makePanelRow(Qt::AlignLeft, QMargins(DPIX(4), 0, 0, DPIY(18)), DPIX(4), {cancelButton, createButton}));
        layout->addSpacerItem(new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Expanding));

        QPalette palette = owner->palette();
        palette.setColor(QPalette::All, QPalette::Window, Qt::white);
        owner->setPalette(palette);
        // A plain child widget does not paint its palette's window colour by itself; without this
        // the white set above would not show.
        owner->setAutoFillBackground(true);

        retranslate();
        // The field starts empty, and no typing signal has yet given the host a chance to judge a
        // name.
        createButton->setEnabled(false);
    }

    void retranslate()
    {
        // The context and the English source text together are the key of a translation, so
        // changing either one here loses the translated text.
        title->setText(QCoreApplication::translate("GalleryTab", "Create New Album").toUpper());
        fieldLabel->setText(QCoreApplication::translate("SharingDialog", "Title"));
        nameField->setPlaceholderText(QCoreApplication::translate("GalleryTab", "Enter Album Name"));
        createButton->setText(QCoreApplication::translate("Mix", "Create"));
        cancelButton->setText(QCoreApplication::translate("Mix", "Cancel"));
    }

    // Reads the name at the moment of the click, so what is sent is what the field shows.
    void createButtonClicked() { emit owner->requestCreateNewAlbum(nameField->text()); }

    AddNewAlbumPanel* const owner;
    // The controls are children of the form and are deleted by QWidget's destructor, after the
    // Impl and its connections have gone.
    ui::controls::PlainText* const title;
    ui::controls::PlainText* const fieldLabel;
    ui::controls::LineEdit* const nameField;
    ui::controls::FlatButton* const createButton;
    ui::controls::FlatButton* const cancelButton;
    ui::controls::IconedButton* const backButton;
};

AddNewAlbumPanel::AddNewAlbumPanel(QWidget* parent) : QWidget(parent)
{
    // Comes before the Impl is made, whose constructor already creates a button from one of the
    // gallery's images.
    registerPanelIcons();
    d = std::make_unique<Impl>(this);
}

AddNewAlbumPanel::~AddNewAlbumPanel() = default;

// Applies the answer as given, without linking it to a text, so the host must answer for the name
// now in the field.
void AddNewAlbumPanel::allowedAlbumName(bool allowed)
{
    d->createButton->setEnabled(allowed);
}

QString AddNewAlbumPanel::currentTypedName() const
{
    return d->nameField->text();
}

void AddNewAlbumPanel::showEvent(QShowEvent* event)
{
    // Clearing a filled field can emit typedNewAlbumName, and a host that answers at once may
    // enable the button. Disabling it after the clear gives this method the last word.
    d->nameField->clear();
    d->createButton->setEnabled(false);
    QWidget::showEvent(event);
}

void AddNewAlbumPanel::changeEvent(QEvent* event)
{
    // d is still null while the Impl's constructor runs, and the setPalette call made there
    // already sends a change event to this widget.
    if (d && event->type() == QEvent::LanguageChange)
        d->retranslate();
    QWidget::changeEvent(event);
}

} // namespace ui::tools::gallery

#include "moc_add_new_album_panel.cpp"
