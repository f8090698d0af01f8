/*
 * Stateless helpers shared by the contact forms: they check typed text, shorten user names and
 * service messages, build a mail link and create the common error line. No function here calls
 * another or keeps anything between calls, so their order does not matter. The theme is read at
 * the moment of the call, so a caller has to ask for a colour again after a theme change.
 */
#include "ui/im/forms/form_rules.h"

#include "ui/common/color_table.h"
#include "ui/common/contrast.h"
#include "ui/common/theme_access.h"
#include "ui/controls/plain_text.h"
#include "ui/fonts.h"
#include "ui/im/outside_text.h"

#include <QColor>
#include <QFont>
#include <QKeyEvent>
#include <QStringList>
#include <QUrl>

namespace ui::im {

namespace {
// Long enough for any sentence a service words for a person, short enough for a few lines under a field.
constexpr int kShownServerMessageLength = 300;
} // namespace

bool hasEmailShape(QString const& text)
{
    // Empty pieces are dropped before counting: "a@@b" leaves "a" and "b" and passes, "@b" leaves
    // one piece and fails.
    return text.trimmed().split(QLatin1Char('@'), Qt::SkipEmptyParts).size() >= 2;
}

QString usernameBase(QString const& username)
{
    int const sign = username.indexOf(QLatin1Char('#'));
    return sign < 0 ? username : username.left(sign);
}

QString shownServerMessage(QString const& message)
{
    return cutText(message, kShownServerMessageLength);
}

QString mailLink(QString const& email)
{
    QString const href =
        QStringLiteral("mailto:") + QString::fromLatin1(QUrl::toPercentEncoding(email, QByteArrayLiteral("@+")));
    // The two-argument arg() fills both places in one pass. Chained calls would take a percent
    // escape in the link, such as the %20 of a blank, for another place marker.
    return QStringLiteral("<a href=\"%1\"style=\"color:#00acf3;text-decoration:none;\">%2</a>")
        .arg(href.toHtmlEscaped(), email.toHtmlEscaped());
}

QColor readableOnDialog(QColor const& fixed)
{
    std::shared_ptr<ui::common::theme::Theme> const theme = ui::common::currentTheme();
    if (!theme)
        return fixed;
    return ui::common::firstReadableOn({theme->backgroundLight()}, {fixed, theme->text().normal(0)});
}

bool isReturnKeyPress(QEvent const& event)
{
    if (event.type() != QEvent::KeyPress)
        return false;
    int const key = static_cast<QKeyEvent const&>(event).key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

ui::controls::PlainText* createFormErrorText(QWidget* parent)
{
    auto* const text = new ui::controls::PlainText(parent);
    QFont font = ui::fonts::regular(8);
    font.setItalic(true);
    text->setFont(font);
    text->setTextColor(QColor(QStringLiteral("#F64C49")));
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignLeft);
    // The fields decide the width; a long message wraps onto more lines instead of widening the dialog.
    text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return text;
}

} // namespace ui::im
