/*
 * Shows the identifier next to a copy button whose text follows the clipboard rather than the
 * click. The constructor reads the identifier once, builds the row and connects two sources of
 * change: the clipboard leads to update() and the theme manager to onThemeChanged(). A click just
 * writes to the clipboard, and the resulting change signal brings the button to its copied state.
 */
#include "ui/dialogs/about/support_id.h"

#include "libcore/misc/identity.h"
#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/plain_text.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMimeData>

namespace ui::dialogs::about {

class SupportId::Impl : public QObject
{
public:
    explicit Impl(SupportId* owner);

    void update();
    void onThemeChanged();
    void onClicked();

    SupportId* owner;
    QString id;
    QClipboard* clipboard = nullptr;
    controls::PlainText* idText = nullptr;
    controls::FlatButton* copyButton = nullptr;
};

SupportId::Impl::Impl(SupportId* owner) : owner(owner)
{
    owner->setFixedHeight(30_dpy);
    owner->setBorderRadius(6_dpx);
    owner->setBorderEnabled(false);

    // A missing or malformed stored identifier is replaced here, so the widget never shows an empty one.
    id = core::misc::userId();
    clipboard = QGuiApplication::clipboard();

    idText = new controls::PlainText(id, owner);
    // Made without text or parent: update() sets the text, and adding the button to the owner's
    // layout makes it a child of the owner.
    copyButton = new controls::FlatButton(QString(), nullptr, controls::FlatButton::Second);
    copyButton->setFixedHeight(26_dpy);
    copyButton->setMinimumWidth(62_dpx);
    connect(copyButton, &controls::BaseButton::clicked, this, &Impl::onClicked);

    auto* const layout = new QHBoxLayout(owner);
    layout->setContentsMargins(12_dpx, 0, 2_dpx, 0);
    layout->addWidget(idText, 0, Qt::AlignLeft | Qt::AlignVCenter);
    layout->addStretch(1);
    layout->addWidget(copyButton, 0, Qt::AlignRight | Qt::AlignVCenter);

    if (clipboard)
        connect(clipboard, &QClipboard::dataChanged, this, &Impl::update);
    if (auto* const manager = common::themeManager())
        connect(manager, &common::theme::ThemeManager::themeChanged, this, &Impl::onThemeChanged);
    // Signals report later changes only, so both handlers run once here to give the first look and
    // text.
    onThemeChanged();
    update();
}

void SupportId::Impl::update()
{
    QMimeData const* const data = clipboard ? clipboard->mimeData(QClipboard::Clipboard) : nullptr;
    // Surrounding white space is ignored, so the identifier with a line break after it still
    // counts as copied, while a longer text that contains it does not.
    bool const copied = data && data->hasText() && data->text().trimmed() == id;
    if (copied) {
        copyButton->setText(QCoreApplication::translate("AboutDialog", "Copied"));
        copyButton->setToolTip(QCoreApplication::translate("AboutDialog", "Support ID copied to clipboard"));
        copyButton->setCursor(Qt::ArrowCursor);
    } else {
        copyButton->setText(QCoreApplication::translate("Mix", "Copy"));
        copyButton->setToolTip(QCoreApplication::translate("AboutDialog", "Copy Support ID"));
        copyButton->setCursor(Qt::PointingHandCursor);
    }
}

void SupportId::Impl::onThemeChanged()
{
    auto const theme = common::currentTheme();
    // Without a theme the present font and colours stay as they are.
    if (!theme)
        return;
    QFont font = theme->textFont();
    font.setPixelSize(12_dpy);
    idText->setFont(font);
    idText->setTextColor(theme->text().pressed(0));
    owner->setBackgroundColors(common::ColorTable(theme->controls().normal(0)));
}

void SupportId::Impl::onClicked()
{
    if (clipboard)
        clipboard->setText(id, QClipboard::Clipboard);
}

SupportId::SupportId(QWidget* parent) : Frame(parent), d(std::make_unique<Impl>(this)) {}

// Defaulted here, where Impl is a complete type, as unique_ptr needs. Impl goes before the base
// class deletes the child widgets, which ends its connections first.
SupportId::~SupportId() = default;

void SupportId::changeEvent(QEvent* event)
{
    // The button's text depends on the clipboard state, so a new language goes through update() to
    // choose between both texts again.
    if (event->type() == QEvent::LanguageChange)
        d->update();
    Frame::changeEvent(event);
}

} // namespace ui::dialogs::about
