/*
 * Provides a form for the title, description and target of a Facebook stream, working on a
 * description object shared through the streaming facade. In direct mode an edit is written to
 * that object at once, and its change signals bring the form up to date; in deferred mode edits
 * stay in the fields until apply() stores them together. The second combo box has two roles:
 * privacy levels for the timeline, otherwise the groups or pages supplied by the wrapper. Those
 * may arrive after the form is built, so load() remembers the stored destination and
 * destinationReceived() picks it again.
 */
#include "ui/dialogs/rtmp_connect/facebook_edit_widget.h"

#include "core/facade/streaming.h"
#include "ui/common/color_table.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/combo_box/combo_box.h"
#include "ui/controls/dark_tooltip_icon.h"
#include "ui/controls/line_edit/line_edit.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/text_edit.h"
#include "ui/dialogs/rtmp_connect/facebook_destinations_wrapper.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFont>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <stdexcept>

namespace ui::dialogs::rtmp_connect {

using core::facade::FacebookDestination;
using core::facade::FacebookDestinationType;
using core::facade::FacebookPrivacy;
using ui::controls::ComboBox;

namespace {

QString facebookText(char const* text)
{
    return QCoreApplication::translate("RtmpConnectDialog", text);
}

// The text is the untranslated source, looked up anew at each filling so that a language change
// takes effect; the number is cast to the enum the list holds.
struct FacebookChoice
{
    char const* text;
    int value;
};

// The stream-to list's entries, with the destination types they stand for; events are not offered.
constexpr FacebookChoice kFacebookStreamTo[] = {
    {QT_TRANSLATE_NOOP("RtmpConnectDialog", "Share on your timeline"), 0},
    {QT_TRANSLATE_NOOP("RtmpConnectDialog", "Share in a group"), 1},
    {QT_TRANSLATE_NOOP("RtmpConnectDialog", "Share on a Page you manage"), 3},
};

constexpr FacebookChoice kFacebookPrivacies[] = {
    {QT_TRANSLATE_NOOP("RtmpConnectDialog", "Public"), 0},
    {QT_TRANSLATE_NOOP("RtmpConnectDialog", "Friends"), 1},
    {QT_TRANSLATE_NOOP("RtmpConnectDialog", "Friends of Friends"), 2},
    {QT_TRANSLATE_NOOP("RtmpConnectDialog", "Only me"), 3},
};

bool isCurrentRow(ComboBox const& list)
{
    int const index = list.currentIndex();
    return index >= 0 && index < list.count();
}

} // namespace

class FacebookEditWidget::Impl : public QObject
{
public:
    // deferredApply() can already be asked here, because the owner's base class is constructed
    // before this object is. The description is null without a wrapper or a facade; the form can
    // then still be filled in but stores nothing.
    Impl(FacebookEditWidget* owner, FacebookDestinationsWrapper* wrapper)
        : owner(owner), wrapper(wrapper),
          description(wrapper && wrapper->streaming() ? &wrapper->streaming()->facebook() : nullptr),
          titleLabel(new controls::PlainText()), titleField(new controls::LineEdit()),
          descriptionLabel(new controls::PlainText()), descriptionField(new controls::TextEdit()),
          whereLabel(new controls::PlainText()), streamToList(new ComboBox(false, nullptr)),
          destinationLabel(new controls::PlainText()), helpIcon(new controls::DarkTooltipIcon(Qt::TopEdge)),
          destinationList(new ComboBox(false, nullptr))
    {
        qRegisterMetaType<FacebookDestinationType>();
        qRegisterMetaType<FacebookPrivacy>();
        qRegisterMetaType<FacebookDestination>();
        titleField->setObjectName(QStringLiteral("facebookTitle"));
        descriptionField->setObjectName(QStringLiteral("facebookDescription"));
        streamToList->setObjectName(QStringLiteral("facebookStreamTo"));
        destinationList->setObjectName(QStringLiteral("facebookDestination"));
        destinationLabel->setObjectName(QStringLiteral("facebookDestinationLabel"));
        helpIcon->setObjectName(QStringLiteral("facebookPrivacyHelp"));
        layOut();

        if (wrapper) {
            // Every editor follows the wrapper's answers, also one built while another editor's request is still
            // under way: that editor may be gone by the time the lists arrive. The wrapper itself asks only once
            // unless its last answer failed.
            connect(wrapper, &FacebookDestinationsWrapper::finished, this, &Impl::destinationReceived);
            wrapper->requestDestinations();
        }
        if (description) {
            connect(description, &core::facade::FacebookDescription::streamTitleChanged, this,
                    [this](QString const& title) { titleField->setText(title); });
            connect(description, &core::facade::FacebookDescription::descriptionChanged, this,
                    [this](QString const& text) {
                        // Typing in this field can come back through this signal; leaving equal
                        // text alone keeps the field from being rewritten under the user's cursor.
                        if (descriptionField->toPlainText() != text)
                            descriptionField->setText(text);
                    });
            connect(description, &core::facade::FacebookDescription::privacyChanged, this,
                    [this](FacebookPrivacy privacy) { selectPrivacy(privacy); });
            connect(description, &core::facade::FacebookDescription::destinationTypeChanged, this,
                    [this](FacebookDestinationType type) {
                        // A type stored elsewhere (the other editor) shows in this form's stream-to list too.
                        if (selectedStreamToType() != type)
                            selectStreamTo(type);
                        // Must follow the selection above, since the label is chosen from the
                        // list's current row.
                        updateDestinationLabel();
                        // In direct mode this also stores a fresh default for the new type: Public
                        // for the timeline, else the first offered destination.
                        fillAndPick(type);
                    });
            connect(description, &core::facade::FacebookDescription::destinationChanged, this,
                    [this](FacebookDestination const& destination) { selectDestination(destination); });
        }
        // Runs before the fields' signals are connected below, so filling the form is not taken
        // for user edits. Without a description load() does nothing, and translate() selects the
        // timeline and Public.
        load();
        translate();

        connect(titleField, &controls::LineEdit::textChanged, this, [this] {
            if (!this->owner->deferredApply() && description)
                description->setStreamTitle(titleField->text());
        });
        connect(titleField, &controls::LineEdit::enterPressed, owner, &FacebookEditWidget::editingFinished);
        connect(descriptionField, &controls::TextEdit::textChanged, this, [this] {
            if (!this->owner->deferredApply() && description)
                description->setStreamDescription(descriptionField->toPlainText());
        });
        connect(streamToList, &ComboBox::activated, this, [this] { streamToActivated(); });
        // In deferred mode the choice stays in the list until apply() reads it.
        connect(destinationList, &ComboBox::activated, this, [this] {
            if (!this->owner->deferredApply())
                storeDestinationChoice();
        });
        if (auto* const manager = common::themeManager())
            connect(manager, &common::theme::ThemeManager::themeChanged, this, &Impl::updateTheme);
        updateTheme();
    }

    // The widgets are created without parents; adding them to these layouts hands them to the
    // content widget, which the form owns in turn.
    void layOut()
    {
        titleField->setFixedHeight(30_dpy);
        descriptionField->setFixedHeight(62_dpy);
        streamToList->setFixedHeight(30_dpy);
        streamToList->setMinimumWidth(208_dpx);
        destinationList->setFixedHeight(30_dpy);

        auto* const content = new QWidget();
        auto* const column = new QVBoxLayout(content);
        column->setContentsMargins(15_dpx, 16_dpy, 15_dpx, 16_dpy);
        column->setSpacing(0);
        column->addWidget(titleLabel, 0, Qt::AlignLeft);
        column->addSpacing(3_dpy);
        column->addWidget(titleField);
        column->addSpacing(15_dpy);
        column->addWidget(descriptionLabel, 0, Qt::AlignLeft);
        column->addSpacing(3_dpy);
        column->addWidget(descriptionField);
        column->addSpacing(15_dpy);

        auto* const row = new QHBoxLayout();
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(16_dpx);
        auto* const left = new QVBoxLayout();
        left->setContentsMargins(0, 0, 0, 0);
        left->setSpacing(4_dpy);
        left->addWidget(whereLabel, 0, Qt::AlignLeft | Qt::AlignVCenter);
        left->addWidget(streamToList);
        auto* const right = new QVBoxLayout();
        right->setContentsMargins(0, 0, 0, 0);
        right->setSpacing(4_dpy);
        auto* const labelRow = new QHBoxLayout();
        labelRow->setContentsMargins(0, 0, 0, 0);
        labelRow->setSpacing(4_dpx);
        labelRow->addWidget(destinationLabel);
        labelRow->addWidget(helpIcon);
        right->addLayout(labelRow);
        right->setAlignment(labelRow, Qt::AlignLeft | Qt::AlignVCenter);
        right->addWidget(destinationList);
        row->addLayout(left);
        row->addLayout(right);
        column->addLayout(row);

        auto* const outer = new QVBoxLayout(owner);
        outer->setContentsMargins(0, 0, 0, 0);
        outer->setSpacing(0);
        outer->addWidget(content);
    }

    // The combo box cannot be told to have no current row; a list built anew has none.
    static void clearCurrent(ComboBox& list, int disabledRow)
    {
        if (list.currentIndex() < 0)
            return;
        // Only text and data are read back from the list, so the caller names the row to add as
        // disabled; -1 means none. With three rows and disabledRow 2, rows 0 and 1 come back
        // enabled and row 2 does not.
        struct Row
        {
            QString text;
            QVariant data;
        };
        QVector<Row> rows;
        for (int i = 0; i < list.count(); ++i)
            rows.append({list.itemText(i), list.itemData(i)});
        list.clear();
        for (int i = 0; i < rows.size(); ++i)
            list.addItem(rows[i].text, rows[i].data, i != disabledRow, false, QFont());
    }

    // An index outside the list, such as -1, leaves it with no row selected.
    void setDestinationIndex(int index)
    {
        if (index < 0 || index >= destinationList->count())
            clearCurrent(*destinationList, disabledRow);
        else
            destinationList->setCurrentIndex(index);
    }

    FacebookDestinationType selectedStreamToType() const
    {
        // No selected row counts as the timeline, so the label, the privacy and apply() still have
        // a type to go by.
        if (!isCurrentRow(*streamToList))
            return FacebookDestinationType::Timeline;
        return streamToList->itemData(streamToList->currentIndex()).value<FacebookDestinationType>();
    }

    FacebookPrivacy selectedPrivacy() const
    {
        // Rows hold privacy values just for the timeline; for groups and pages they hold
        // destinations, so Public is answered there without reading them.
        if (selectedStreamToType() != FacebookDestinationType::Timeline || !isCurrentRow(*destinationList))
            return FacebookPrivacy::Public;
        return destinationList->itemData(destinationList->currentIndex()).value<FacebookPrivacy>();
    }

    // An empty destination stands for no choice. For the timeline the result has no meaning, and
    // apply() does not store it.
    FacebookDestination currentDestination() const
    {
        if (!isCurrentRow(*destinationList))
            return {};
        return destinationList->itemData(destinationList->currentIndex()).value<FacebookDestination>();
    }

    void refillStreamTo()
    {
        // The row number survives the rebuild because the entries come from the same table in the
        // same order; no selection becomes row 0, the timeline.
        int const index = streamToList->currentIndex();
        streamToList->clear();
        for (auto const& choice : kFacebookStreamTo)
            streamToList->addItem(facebookText(choice.text),
                                  QVariant::fromValue(static_cast<FacebookDestinationType>(choice.value)), true, false,
                                  QFont());
        streamToList->setCurrentIndex(index < 0 ? 0 : index);
    }

    void addPrivacies()
    {
        destinationList->clear();
        // The list no longer has a disabled row; a number left over would make clearCurrent()
        // disable one of the privacies.
        disabledRow = -1;
        for (auto const& choice : kFacebookPrivacies)
            destinationList->addItem(facebookText(choice.text),
                                     QVariant::fromValue(static_cast<FacebookPrivacy>(choice.value)), true, false,
                                     QFont());
    }

    // Runs at construction and on a language change. Groups and pages keep their rows, as their
    // names are not translated.
    void translate()
    {
        titleLabel->setText(facebookText("Stream title"));
        titleField->setPlaceholderText(facebookText("Enter stream title"));
        descriptionLabel->setText(QCoreApplication::translate("SharingDialog", "Description"));
        descriptionField->setPlaceholderText(facebookText("Tell more about your stream..."));
        whereLabel->setText(facebookText("Where to post your live broadcast"));
        refillStreamTo();
        updateDestinationLabel();
        if (selectedStreamToType() == FacebookDestinationType::Timeline) {
            // Read before addPrivacies() empties the list. Row 2 stays row 2 under its new text;
            // no selection becomes row 0, Public.
            int const index = destinationList->currentIndex();
            addPrivacies();
            setDestinationIndex(index < 0 || index >= destinationList->count() ? 0 : index);
        }
        helpIcon->setItems(
            {{facebookText("Public"), facebookText("Anyone on or off Facebook")},
             {facebookText("Friends"), facebookText("Your friends on Facebook")},
             {facebookText("Friends of Friends"), facebookText("Your friends and their friends on Facebook")},
             {facebookText("Only me"), facebookText("Only me")}});
    }

    void updateDestinationLabel()
    {
        switch (selectedStreamToType()) {
        case FacebookDestinationType::Timeline:
            destinationLabel->setText(facebookText("Privacy"));
            // The help explains the privacy levels, so it shows only beside them.
            helpIcon->show();
            return;
        case FacebookDestinationType::Group:
            destinationLabel->setText(facebookText("My Group"));
            helpIcon->hide();
            return;
        case FacebookDestinationType::Page:
            destinationLabel->setText(facebookText("My Page"));
            helpIcon->hide();
            return;
        case FacebookDestinationType::Event:
            break;
        }
        // Not reached through the stream-to list, which offers no events and counts as the
        // timeline when nothing is selected.
        throw std::logic_error("Unknown stream destination type");
    }

    QVector<FacebookDestination> listFor(FacebookDestinationType type) const
    {
        // The timeline has privacy levels instead of destinations, so callers can ask for it and
        // get an empty list.
        if (!wrapper || type == FacebookDestinationType::Timeline)
            return {};
        return wrapper->destinations(type);
    }

    void fillDestinations(FacebookDestinationType type)
    {
        destinationList->clear();
        disabledRow = -1;
        // Paints the emptied list at once instead of waiting for the event loop.
        destinationList->repaint();
        QVector<FacebookDestination> const destinations = listFor(type);
        for (FacebookDestination const& destination : destinations)
            destinationList->addItem(destination.name, QVariant::fromValue(destination), true, false, QFont());
        // Applies just to the type that was loaded, and needs a name to show. With two groups
        // offered and the stored one not among them, the stored one becomes row 2 and disabledRow
        // is 2.
        if (type == loadedType && !storedDestination.id.isEmpty() && !storedDestination.name.isEmpty() &&
            !destinations.contains(storedDestination)) {
            // The destination stored before is no longer offered: shown, but not to be chosen again.
            disabledRow = destinationList->count();
            destinationList->addItem(storedDestination.name, QVariant::fromValue(storedDestination), false, false,
                                     QFont());
        }
    }

    void fillPrivacies(bool pick)
    {
        addPrivacies();
        if (!pick)
            return;
        // Deferred mode selects the row itself; direct mode sets the description, and the
        // privacyChanged handler moves the list.
        if (owner->deferredApply())
            selectPrivacy(FacebookPrivacy::Public);
        else if (description)
            description->setPrivacy(FacebookPrivacy::Public);
    }

    void fillAndPick(FacebookDestinationType type)
    {
        if (type == FacebookDestinationType::Timeline)
            fillPrivacies(true);
        else
            fillDestinations(type);
        // For the timeline this is empty, so in direct mode the description gets an empty
        // destination in place of an earlier group or page.
        QVector<FacebookDestination> const destinations = listFor(type);
        FacebookDestination const first = destinations.isEmpty() ? FacebookDestination() : destinations.first();
        if (owner->deferredApply())
            selectDestination(first);
        else if (description)
            description->setCurrentDestination(first);
    }

    // Selects the first row equal to the destination. Without a match nothing stays selected,
    // rather than an unrelated row, and currentDestination() then gives an empty destination.
    void selectDestination(FacebookDestination const& destination)
    {
        for (int i = 0; i < destinationList->count(); ++i) {
            if (destinationList->itemData(i).value<FacebookDestination>() == destination) {
                destinationList->setCurrentIndex(i);
                return;
            }
        }
        clearCurrent(*destinationList, disabledRow);
    }

    // As with destinations, a value not in the list leaves nothing selected; selectedPrivacy()
    // then answers Public.
    void selectPrivacy(FacebookPrivacy privacy)
    {
        for (int i = 0; i < destinationList->count(); ++i) {
            if (destinationList->itemData(i).value<FacebookPrivacy>() == privacy) {
                destinationList->setCurrentIndex(i);
                return;
            }
        }
        clearCurrent(*destinationList, disabledRow);
    }

    void selectStreamTo(FacebookDestinationType type)
    {
        for (int i = 0; i < streamToList->count(); ++i) {
            if (streamToList->itemData(i).value<FacebookDestinationType>() == type) {
                streamToList->setCurrentIndex(i);
                return;
            }
        }
        // This list has no disabled rows, hence -1.
        clearCurrent(*streamToList, -1);
    }

    // Takes the form back to what the description holds, both at construction and for reset(). The
    // stream-to list has to be filled before its row can be selected.
    void load()
    {
        if (!description)
            return;
        titleField->setText(description->streamTitle());
        descriptionField->setText(description->streamDescription());
        FacebookDestinationType const type = description->currentDestinationType();
        refillStreamTo();
        selectStreamTo(type);
        if (type != FacebookDestinationType::Timeline) {
            fillDestinations(type);
            loadedType = type;
            // Kept because the destinations may not have arrived yet: the selection below then
            // finds no row, and destinationReceived() tries again with this value.
            storedDestination = description->currentDestination();
            selectDestination(storedDestination);
        } else {
            addPrivacies();
            selectPrivacy(description->privacy());
        }
    }

    void destinationReceived(bool success)
    {
        // A failed answer leaves the lists, the form and the stored choice as they were.
        if (!success)
            return;
        FacebookDestinationType const type = selectedStreamToType();
        if (type != FacebookDestinationType::Timeline)
            fillAndPick(type);
        // The type now shown is not the loaded one, so the stored destination does not belong to
        // this list.
        if (type != loadedType)
            return;
        // fillAndPick() has just chosen the first entry. If the list offers B and C and C was
        // stored, B is replaced by C here; if the stored one is gone, the first stays chosen.
        if (listFor(type).contains(storedDestination)) {
            if (description)
                description->setCurrentDestination(storedDestination);
            selectDestination(storedDestination);
        }
    }

    void streamToActivated()
    {
        // Direct mode needs no more than this: the destinationTypeChanged handler updates the
        // label and the second list. Deferred mode leaves the description alone and does both
        // steps itself below.
        if (!owner->deferredApply()) {
            if (description)
                description->setCurrentDestinationType(selectedStreamToType());
            return;
        }
        updateDestinationLabel();
        fillAndPick(selectedStreamToType());
    }

    void storeDestinationChoice()
    {
        if (!description)
            return;
        // In direct mode the description already has the type chosen in the list, and that type
        // decides whether the selected row is a privacy level or a destination.
        if (description->currentDestinationType() == FacebookDestinationType::Timeline)
            description->setPrivacy(selectedPrivacy());
        else
            description->setCurrentDestination(currentDestination());
    }

    // Does nothing in direct mode, where the edits are stored already. The result is true on every
    // path.
    bool apply()
    {
        if (!owner->deferredApply() || !description)
            return true;
        // All values are read before the first setter. A changed type makes the
        // destinationTypeChanged handler refill the second list and go back to its default: with
        // "Friends" selected, reading the privacy after that would give Public.
        QString const title = titleField->text();
        QString const text = descriptionField->toPlainText();
        FacebookDestinationType const type = selectedStreamToType();
        FacebookPrivacy const privacy = selectedPrivacy();
        FacebookDestination const destination = currentDestination();
        description->setStreamTitle(title);
        description->setStreamDescription(text);
        // The type goes before the privacy or destination, so that the choice stored last also
        // ends up selected in the refilled list.
        description->setCurrentDestinationType(type);
        if (type == FacebookDestinationType::Timeline)
            description->setPrivacy(privacy);
        else
            description->setCurrentDestination(destination);
        return true;
    }

    void updateTheme()
    {
        auto const theme = common::currentTheme();
        if (!theme)
            return;
        QFont font = theme->titleFont();
        font.setPixelSize(12_dpy);
        font.setWeight(57);
        QColor const color = theme->text().pressed(0);
        for (controls::PlainText* const label : {titleLabel, descriptionLabel, whereLabel, destinationLabel}) {
            label->setFont(font);
            label->setTextColor(color);
        }
    }

    FacebookEditWidget* const owner;
    FacebookDestinationsWrapper* const wrapper;
    // The type load() last found that was not the timeline; storedDestination belongs to it.
    FacebookDestinationType loadedType = FacebookDestinationType::Timeline;
    FacebookDestination storedDestination;
    core::facade::FacebookDescription* const description;
    controls::PlainText* const titleLabel;
    controls::LineEdit* const titleField;
    controls::PlainText* const descriptionLabel;
    controls::TextEdit* const descriptionField;
    controls::PlainText* const whereLabel;
    ComboBox* const streamToList;
    controls::PlainText* const destinationLabel;
    controls::DarkTooltipIcon* const helpIcon;
    ComboBox* const destinationList;
    // The destination list's row that is shown disabled (the stored destination no longer offered); -1 for none.
    int disabledRow = -1;
    // Limits needShowWidgetToUser() to the first show event.
    bool shownOnce = false;
};

FacebookEditWidget::FacebookEditWidget(bool deferredApply, FacebookDestinationsWrapper* wrapper)
    : IDescriptionWidget(deferredApply, nullptr), d(std::make_unique<Impl>(this, wrapper))
{}

FacebookEditWidget::~FacebookEditWidget() = default;

int FacebookEditWidget::serviceType() const
{
    return 1;
}

bool FacebookEditWidget::applyChanges()
{
    return d->apply();
}

// Drops edits not yet applied by loading the description again.
void FacebookEditWidget::reset()
{
    d->load();
}

void FacebookEditWidget::showEvent(QShowEvent* event)
{
    if (!d->shownOnce) {
        d->shownOnce = true;
        emit needShowWidgetToUser(this);
    }
    IDescriptionWidget::showEvent(event);
}

void FacebookEditWidget::changeEvent(QEvent* event)
{
    // d is still null while Impl's constructor runs, and events may already reach the form then.
    if (event->type() == QEvent::LanguageChange && d)
        d->translate();
    IDescriptionWidget::changeEvent(event);
}

} // namespace ui::dialogs::rtmp_connect

#include "moc_facebook_edit_widget.cpp"
