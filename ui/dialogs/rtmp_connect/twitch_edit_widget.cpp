/*
 * Edits the title, game and server of the stored Twitch description, at once or on applyChanges(),
 * depending on deferredApply(). load() copies the description into the fields. In the immediate
 * mode the title is written as its text changes, the game when its field loses focus and the
 * server when a row is activated; in the deferred mode apply() writes the three together. Of the
 * description's changes only the server's is followed back into the form, through selectServer();
 * a title or game changed elsewhere shows after the next load().
 */
#include "ui/dialogs/rtmp_connect/twitch_edit_widget.h"

#include "core/facade/streaming.h"
#include "ui/common/color_table.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/line_edit/line_edit.h"
#include "ui/controls/plain_text.h"
#include "ui/dialogs/rtmp_connect/twitch_game_line_edit.h"
#include "ui/dialogs/rtmp_connect/twitch_server_box.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFont>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace ui::dialogs::rtmp_connect {

// Holds the fields and their links to the description. The widgets get their parent from the
// layouts and belong to the owner, so nothing is deleted here. Connections by function pointer and
// lambda need no Q_OBJECT in this class.
class TwitchEditWidget::Impl : public QObject
{
public:
    Impl(TwitchEditWidget* owner, core::facade::Streaming* streaming, QMap<QString, QString> const& servers)
        : owner(owner), description(streaming ? &streaming->twitch() : nullptr), titleLabel(new controls::PlainText()),
          titleField(new controls::LineEdit()), gameLabel(new controls::PlainText()),
          gameField(new TwitchGameLineEdit(streaming)), serverLabel(new controls::PlainText()),
          serverBox(new TwitchServerBox(streaming, servers))
    {
        // description is null without a streaming facade; the form then still shows, but loads and
        // stores nothing.
        if (description)
            connect(description, &core::facade::TwitchDescription::serverChanged, this, &Impl::selectServer);

        titleField->setObjectName(QStringLiteral("twitchTitle"));
        gameField->setObjectName(QStringLiteral("twitchGame"));
        serverBox->setObjectName(QStringLiteral("twitchServer"));
        titleField->setFixedHeight(30_dpy);
        gameField->setFixedHeight(30_dpy);
        serverBox->setFixedHeight(30_dpy);
        // Wide enough for the longest ingest names, whatever the scale.
        serverBox->setFixedWidth(400);
        // this->owner is the member: the bare name would mean the constructor's parameter, which
        // the lambda does not capture.
        connect(titleField, &controls::LineEdit::textChanged, this, [this] {
            if (!this->owner->deferredApply() && description)
                description->setTitle(titleField->text());
        });
        // The game is stored when the field is left rather than at each key, so half-typed names
        // are not written while the user types.
        connect(gameField, &TwitchGameLineEdit::focusOut, this, [this] {
            if (!this->owner->deferredApply() && description)
                description->setGame(gameField->text());
        });
        connect(serverBox, &controls::ComboBox::activated, this, [this] {
            if (!this->owner->deferredApply())
                writeServer();
        });

        layOut();
        translate();
        // The box may already show the list cached for the account; the request goes out all the
        // same, and the box refills itself only if the answer differs.
        if (servers.isEmpty())
            serverBox->requestServers();
        load();
        if (auto* const manager = common::themeManager())
            connect(manager, &common::theme::ThemeManager::themeChanged, this, &Impl::updateTheme);
        updateTheme();
    }

    ~Impl() override
    {
        // A game typed without leaving the field is kept too.
        if (!owner->deferredApply() && description)
            description->setGame(gameField->text());
    }

    void layOut()
    {
        auto* const layout = new QVBoxLayout(owner);
        layout->setContentsMargins(15_dpx, 16_dpy, 15_dpx, 16_dpy);
        layout->setSpacing(15_dpy);
        // Takes either a field or a row, the other being null. The block is returned so that the
        // caller can change its spacing.
        auto const addBlock = [layout](controls::PlainText* label, QWidget* field, QLayout* fieldRow) {
            auto* const block = new QVBoxLayout();
            block->setContentsMargins(0, 0, 0, 0);
            block->setSpacing(3_dpy);
            block->addWidget(label, 0, Qt::AlignLeft);
            if (field)
                block->addWidget(field);
            else
                block->addLayout(fieldRow);
            layout->addLayout(block);
            return block;
        };
        addBlock(titleLabel, titleField, nullptr);
        addBlock(gameLabel, gameField, nullptr);
        auto* const serverRow = new QHBoxLayout();
        serverRow->setContentsMargins(0, 0, 0, 0);
        serverRow->addWidget(serverBox, 1);
        serverRow->addStretch(1);
        addBlock(serverLabel, nullptr, serverRow)->setSpacing(4_dpy);
    }

    void translate()
    {
        // The contexts are part of the key under which Qt finds a translation; with another
        // context the English text would be shown.
        titleLabel->setText(QCoreApplication::translate("SharingDialog", "Title"));
        gameLabel->setText(QCoreApplication::translate("SourceMenu", "Game"));
        serverLabel->setText(QCoreApplication::translate("Mix", "Server"));
    }

    void load()
    {
        if (!description)
            return;
        titleField->setText(description->title());
        gameField->setText(description->game());
        selectServer(description->serverName(), description->serverUrl());
    }

    void selectServer(QString const& name, QString const& url)
    {
        // Until a list arrives, the stored server is the box's only row, so that it can be seen
        // and written back. When the box fills itself later, it selects the row with the same text
        // again.
        if (serverBox->count() == 0) {
            serverBox->addItem(name, url, true, false, QFont());
            serverBox->setCurrentIndex(0);
            return;
        }
        // Rows are matched by name alone. The address is not compared, and a later writeServer()
        // stores the address the row carries.
        for (int i = 0; i < serverBox->count(); ++i) {
            if (serverBox->itemText(i) == name) {
                serverBox->setCurrentIndex(i);
                return;
            }
        }
        // No row carries the name: none is current. The box cannot be told so, but a list built anew has none.
        if (serverBox->currentIndex() < 0)
            return;
        // The rows are copied before clear() drops them. With rows A and B, B current and C as the
        // new name, A and B come back with neither current, and writeServer() then leaves C
        // stored.
        QVector<QPair<QString, QVariant>> rows;
        for (int i = 0; i < serverBox->count(); ++i)
            rows.append({serverBox->itemText(i), serverBox->itemData(i)});
        serverBox->clear();
        for (auto const& row : rows)
            serverBox->addItem(row.first, row.second, true, false, QFont());
    }

    void writeServer()
    {
        // No current row means no choice: the stored server is kept rather than overwritten with
        // an empty one.
        int const index = serverBox->currentIndex();
        if (!description || index < 0 || index >= serverBox->count())
            return;
        description->setServer(serverBox->itemText(index), serverBox->itemData(index).toString());
    }

    bool apply()
    {
        // In the immediate mode the field handlers and the destructor do the writing, so there is
        // nothing to do here and that counts as success.
        if (!owner->deferredApply() || !description)
            return true;
        description->setTitle(titleField->text());
        description->setGame(gameField->text());
        writeServer();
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
        for (controls::PlainText* const label : {titleLabel, gameLabel, serverLabel}) {
            label->setFont(font);
            label->setTextColor(color);
        }
    }

    TwitchEditWidget* const owner;
    core::facade::TwitchDescription* const description;
    controls::PlainText* const titleLabel;
    controls::LineEdit* const titleField;
    controls::PlainText* const gameLabel;
    TwitchGameLineEdit* const gameField;
    controls::PlainText* const serverLabel;
    TwitchServerBox* const serverBox;
    bool shownOnce = false;
};

TwitchEditWidget::TwitchEditWidget(bool deferredApply, core::facade::Streaming* streaming,
                                   QMap<QString, QString> const& twitchServers)
    : IDescriptionWidget(deferredApply, nullptr), d(std::make_unique<Impl>(this, streaming, twitchServers))
{}

TwitchEditWidget::~TwitchEditWidget()
{
    // The game is written while the fields still stand.
    d.reset();
}

int TwitchEditWidget::serviceType() const
{
    return 2;
}

bool TwitchEditWidget::applyChanges()
{
    return d->apply();
}

void TwitchEditWidget::reset()
{
    d->load();
}

void TwitchEditWidget::showEvent(QShowEvent* event)
{
    // The signal goes out at the first showing only; hiding the form and showing it again does not
    // repeat it.
    if (!d->shownOnce) {
        d->shownOnce = true;
        emit needShowWidgetToUser(this);
    }
    IDescriptionWidget::showEvent(event);
}

void TwitchEditWidget::changeEvent(QEvent* event)
{
    // d is empty until Impl's constructor has returned and again once the destructor has reset it,
    // and a change event in between must not reach it. Only the labels are set, so typed text
    // survives a change of language.
    if (event->type() == QEvent::LanguageChange && d)
        d->translate();
    IDescriptionWidget::changeEvent(event);
}

} // namespace ui::dialogs::rtmp_connect

#include "moc_twitch_edit_widget.cpp"
