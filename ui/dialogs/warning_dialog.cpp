#include "ui/dialogs/warning_dialog.h"

#include "ui/common/color_table.h"
#include "ui/common/contrast.h"
#include "ui/common/dialog_buttons.h"
#include "ui/common/state.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QVBoxLayout>

#include <initializer_list>

namespace ui::dialogs {

namespace {

// Links are the program's light blue where that reads as text on the dialog's ground; elsewhere (on the white of a
// day theme it would vanish) they take the first shade of the theme's accent that reads, and failing that the
// theme's strongest text colour, still told from the text by its underline.
QColor linkColour(common::theme::Theme const& theme, QColor const& ground)
{
    common::ColorTable const accent = theme.accent();
    for (QColor const& shade : {QColor(0x17, 0xc0, 0xff), accent.normal(0), accent.hover(0), accent.pressed(0)})
        if (shade.isValid() && common::contrastRatio(shade, ground) >= common::textContrast)
            return shade;
    return theme.text().pressed(0);
}

// The theme names its faces by style name, which Qt matches ahead of any weight, so that a <strong> run of a rich
// text could never come out heavier. The same face asked for by its weight draws the same and lets a bold run take
// a heavier face.
QFont faceByWeight(QFont font)
{
    QFontInfo const face(font);
    int const weight = QFontDatabase().weight(face.family(), face.styleName());
    if (weight < 0)
        return font;
    font.setStyleName(QString());
    font.setWeight(weight);
    font.setItalic(face.italic());
    return font;
}

void setLabelColour(QLabel* label, QColor const& text)
{
    QPalette palette = label->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::WindowText, text);
    label->setPalette(palette);
}

} // namespace

struct WarningDialog::Impl
{
    // The labels take the theme's fonts and colours; a label keeps Qt's default font and palette otherwise, which
    // is neither the interface's face nor readable on the dialog's ground.
    void updateTheme()
    {
        auto const theme = ui::common::currentTheme();
        if (!theme) {
            text->setText(message);
            return;
        }
        title->setFont(theme->titleFont());
        text->setFont(faceByWeight(theme->textFont()));
        setLabelColour(title, theme->text().pressed(0));
        setLabelColour(text, theme->text().normal(0));
        // A rich text takes its links' colour from the application's palette when it is parsed, not from the
        // label's: the colour goes in with the text, as a style ahead of it.
        QColor const link = linkColour(*theme, theme->backgroundLight());
        text->setText(QStringLiteral("<style> a { color: %1; } </style>").arg(link.name()) + message);
    }

    QString message;
    QLabel* title = nullptr;
    QLabel* text = nullptr;
};

WarningDialog::WarningDialog(QString const& title, QString const& text)
    : DialogWidget(nullptr, true), d(std::make_unique<Impl>())
{
    auto* const layout = new QVBoxLayout(this);
    layout->setContentsMargins(24_dpx, 20_dpy, 24_dpx, 20_dpy);
    layout->setSpacing(16_dpy);
    d->title = new QLabel(title, this);
    d->title->setWordWrap(true);
    d->title->setVisible(!title.isEmpty());
    d->message = text;
    d->text = new QLabel(this);
    d->text->setTextFormat(Qt::RichText);
    d->text->setWordWrap(true);
    d->text->setOpenExternalLinks(true);
    d->text->setMinimumWidth(320_dpx);
    d->updateTheme();
    if (common::theme::ThemeManager* const manager = ui::common::themeManager())
        connect(manager, &common::theme::ThemeManager::themeChanged, this, [this] { d->updateTheme(); });
    auto* const buttons = new ui::common::DialogButtons(this, ui::common::DialogButtons::Ok);
    connect(buttons, &ui::common::DialogButtons::okButtonClicked, this, [this] { accept(); });
    layout->addWidget(d->title);
    layout->addWidget(d->text);
    layout->addWidget(buttons);
}

WarningDialog::~WarningDialog() = default;

QString WarningDialog::title() const
{
    return d->title->text();
}

QString WarningDialog::text() const
{
    return d->message;
}

} // namespace ui::dialogs

#include "moc_warning_dialog.cpp"
