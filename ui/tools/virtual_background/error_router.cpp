/*
 * Builds and shows the warning about missing matting components. Both routes meet in
 * onReplaceDependenciesMissing, which hands title() and message() to show() and then returns 0.
 * The keying facade is asked anew for each message, so the text follows what is missing at that
 * moment.
 */
#include "ui/tools/virtual_background/error_router.h"

#include "core/facade/keying.h"
#include "ui/dialogs/standard_dialog.h"

#include <QCoreApplication>

namespace ui::tools::virtual_background {

ErrorRouter::ErrorRouter(core::facade::Keying const* keying) : m_keying(keying) {}

int ErrorRouter::onBlurDependenciesMissing()
{
    // One dialog for both: the blur and the replacement by portrait matting need the same engine.
    return onReplaceDependenciesMissing();
}

int ErrorRouter::onReplaceDependenciesMissing()
{
    show(title(), message());
    return 0;
}

QString ErrorRouter::title() const
{
    return QCoreApplication::translate("Chromakey", "Unable to start Background");
}

QString ErrorRouter::message() const
{
    // Having no facade and getting an empty answer from it end alike, in the general sentence
    // below.
    QString const missing = m_keying ? m_keying->missingMattingComponentsText() : QString();
    QString const what =
        missing.isEmpty()
            ? QCoreApplication::translate("VirtualBackground", "The components this background needs are missing.")
            : missing;
    // One arg() call fills both places, so a %2 inside the first text stays as it is. That text is
    // escaped because the br tags make the whole message rich text.
    return QStringLiteral("%1<br><br>%2")
        .arg(what.toHtmlEscaped(),
             QCoreApplication::translate("VirtualBackground",
                                         "Replacing the background with a Green Screen works without them."));
}

void ErrorRouter::show(QString const& title, QString const& message)
{
    ui::dialogs::StandardDialog dialog(QStringLiteral("dialogs/warning"));
    dialog.setTitle(title);
    dialog.setMessage(message);
    dialog.setAcceptButtonText(QCoreApplication::translate("Mix", "OK"));
    dialog.showDialog(-1);
}

} // namespace ui::tools::virtual_background
