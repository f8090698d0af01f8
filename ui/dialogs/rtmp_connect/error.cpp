/*
 * Builds a message box for a failed request: a close button, a picture, the message, a link line
 * if a usable address was given, and an OK button. The constructor does the work in one pass: it
 * creates the widgets, checks the address, turns it into a sentence with an anchor, and then lays
 * everything out. The widgets belong to the box through Qt's parent relation.
 */
#include "ui/dialogs/rtmp_connect/error.h"

#include "ui/common/color_table.h"
#include "ui/common/dialog_buttons.h"
#include "ui/common/dialog_widget_indents.h"
#include "ui/common/state.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/iconed_button.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/svg_icon_widget.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QUrl>
#include <QVBoxLayout>

namespace ui::dialogs::rtmp_connect {

namespace {

// Only a web page is offered as a link: an address of any other scheme (file, javascript, a program's own) would
// be handed to whatever the desktop runs for it.
QUrl webPageOf(QString const& address)
{
    QUrl const url(address.trimmed());
    QString const scheme = url.scheme().toLower();
    // An address without a scheme has an empty one and is refused, as is one without a host. The
    // empty QUrl tells the constructor to leave the link out.
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty())
        return QUrl();
    return url;
}

// The translated sentence with its bracketed part as the link: every "[" opens the anchor, every "]" closes it. The
// sentence is escaped first and the address goes in percent-encoded, so neither can add markup of its own.
QString linkSentence(QUrl const& page, QColor const& accent)
{
    QString const sentence =
        QCoreApplication::translate("VirtualWebcamsDialog", "[Click here] to learn possible solutions.");
    // Both values go in through one arg() call, so percent sequences in the encoded address, such
    // as %20, are not taken for place markers.
    QString const opening = QStringLiteral("<a style=\"color: %1; text-decoration: none;\" href=\"%2\">")
                                .arg(accent.name(), QString::fromLatin1(page.toEncoded(QUrl::FullyEncoded)));
    // Escaping comes before the anchor is inserted, or it would turn the anchor's angle brackets
    // into plain text; it leaves square brackets alone. "[Click here] to learn" ends up with
    // "Click here" inside the anchor and the rest outside it.
    QString text = sentence.toHtmlEscaped();
    text.replace(QLatin1Char('['), opening);
    text.replace(QLatin1Char(']'), QLatin1String("</a>"));
    return text;
}

} // namespace

struct Error::Impl
{
    Error* box = nullptr;
    QString message;
    QString url;
    controls::IconedButton* closeButton = nullptr;
    controls::SvgIconWidget* picture = nullptr;
    controls::PlainText* text = nullptr;
    common::DialogButtons* buttons = nullptr;
    // Null when no web page was given; the layout then skips the link and its spacing.
    QLabel* link = nullptr;
};

Error::Error(QString const& message, QString const& url)
    : DialogWidget(nullptr, true, common::DialogWidgetIndents(-1, -1, -1, -1)), d(std::make_unique<Impl>())
{
    d->box = this;
    d->message = message;
    d->url = url;
    setMaximumWidth(420_dpx);

    auto const theme = common::currentTheme();
    common::State const normal(0, common::VisualState::normal);
    common::State const pressed(0, common::VisualState::pressed);

    // The dialogs' close cross of the theme.
    d->closeButton = new controls::IconedButton(QStringLiteral("header_close"), this);
    d->closeButton->setCursor(Qt::PointingHandCursor);
    d->closeButton->setToolTip(QCoreApplication::translate("Mix", "Close"));
    // Queued, so that the box closes once the click has been handled.
    connect(
        d->closeButton, &controls::BaseButton::clicked, this, [this] { close(); }, Qt::QueuedConnection);

    d->picture = new controls::SvgIconWidget(QStringLiteral(":images/dialogs/virtual_webcams/cog"), this);

    d->text = new controls::PlainText(this);
    // Without a theme the message keeps the widget's default font and colour.
    if (theme) {
        d->text->setFont(theme->textFont());
        d->text->setTextColor(theme->text().color(pressed));
    }
    // The widest the box allows: 420 less the body's side margins of 30 each.
    d->text->setFixedWidth(360_dpx);
    d->text->setAlignment(Qt::AlignHCenter);
    d->text->setWordWrap(true);
    d->text->setText(message);
    // Measured last, since the height depends on the font, the width, the wrapping and the text
    // set above.
    d->text->setFixedHeight(d->text->heightForWidth(d->text->width()));

    QUrl const page = webPageOf(url);
    if (!page.isEmpty()) {
        d->link = new QLabel(this);
        if (theme)
            d->link->setFont(theme->textFont());
        d->link->setWordWrap(true);
        d->link->setFixedWidth(290_dpx);
        d->link->setAlignment(Qt::AlignHCenter);
        d->link->setTextFormat(Qt::RichText);
        // A click goes straight to the desktop's handler for the address, which is why only an
        // address that passed webPageOf() gets here.
        d->link->setOpenExternalLinks(true);
        QColor const accent = theme ? theme->accent().color(normal) : QColor(Qt::blue);
        QColor const ink = theme ? theme->text().color(normal) : QColor(Qt::black);
        d->link->setText(linkSentence(page, accent));
        // Colours the sentence outside the anchor, which carries its own colour inline.
        d->link->setStyleSheet(QStringLiteral("color: %1;").arg(ink.name()));
    }

    d->buttons = new common::DialogButtons(this, common::DialogButtons::Ok);
    connect(d->buttons, &common::DialogButtons::okButtonClicked, this, [this] { close(); });

    auto* const top = new QHBoxLayout();
    top->setContentsMargins(16_dpx, 16_dpy, 16_dpx, 0);
    top->addStretch();
    top->addWidget(d->closeButton);

    auto* const body = new QVBoxLayout();
    body->setSpacing(0);
    body->setContentsMargins(30_dpx, 0, 30_dpx, 0);
    body->addSpacing(23_dpy);
    body->addWidget(d->picture, 0, Qt::AlignHCenter);
    body->addSpacing(25_dpy);
    body->addWidget(d->text);
    if (d->link) {
        body->addSpacing(19_dpy);
        body->addWidget(d->link, 0, Qt::AlignHCenter);
    }
    body->addSpacing(47_dpy);

    auto* const layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(top);
    layout->addLayout(body);
    layout->addWidget(d->buttons);
}

Error::~Error() = default;

} // namespace ui::dialogs::rtmp_connect

#include "moc_error.cpp"
