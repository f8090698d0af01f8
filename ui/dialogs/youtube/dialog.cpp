/*
 * Drives four stacked pages from the text of one address field. A text change goes to
 * onAddressChanged, which picks the start, error or loading page and may start a lookup on the
 * global thread pool; the watcher brings the result back to onLookupFinished on the dialog's
 * thread, which shows the video or the error page, or starts over with newer text. pageOnShow
 * records the page last chosen and steers both handlers. OK is enabled with the info page and
 * disabled with the others, and accept() checks that button, so info() is meant to be read after
 * an accepted dialog.
 */
#include "ui/dialogs/youtube/dialog.h"

#include "libcore/misc/file_kinds.h"
#include "libcore/misc/urls.h"
#include "ui/common/color_table.h"
#include "ui/common/dialog_buttons.h"
#include "ui/common/state.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/iconed_button.h"
#include "ui/controls/line_edit/line_edit.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/stacked_widget.h"
#include "ui/dialogs/youtube/info_widget.h"
#include "ui/dialogs/youtube/pages.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QtConcurrent>

#include <atomic>
#include <memory>

namespace ui::dialogs::youtube {

namespace {

// The values serve as the ids given to the stacked widget, so the order in which the constructor
// adds the pages does not have to match them.
enum Page
{
    StartPage = 0,
    LoadingPage = 1,
    ErrorPage = 2,
    InfoPage = 3,
};

constexpr int kSwitchMs = 300;

} // namespace

class Dialog::Impl : public QObject
{
public:
    explicit Impl(Dialog* owner) : owner(owner) {}

    ~Impl() override
    {
        // The dialog goes without waiting for a running lookup: the flag makes the pool thread give up soon, and
        // the watcher, destroyed with this object, takes its result to nobody.
        cancelled->store(true);
        watcher.disconnect();
    }

    // A switch made here always turns OK off, so the info page is not reached this way:
    // onLookupFinished switches to it by hand and turns OK on.
    void switchTo(int page)
    {
        stacked->setCurrentId(page, kSwitchMs);
        buttons->setOkButtonEnabled(false);
        pageOnShow = page;
    }

    void startLookup(QString const& text)
    {
        // The pool thread gets its own share of the flag and its own copy of the text, and never
        // touches this object, which may be gone before the lookup returns.
        std::shared_ptr<std::atomic<bool> const> const flag = cancelled;
        watcher.setFuture(QtConcurrent::run(QThreadPool::globalInstance(),
                                            [text, flag] { return Info::generateYoutubeInfo(text, flag.get()); }));
    }

    // Handles the cheap cases first: an empty or ill-formed address never reaches the lookup. The
    // page tests skip a switch to the page already chosen, so typing on within one kind of text
    // does not start the switch again.
    void onAddressChanged()
    {
        QString const text = address->text();
        if (text.isEmpty()) {
            if (pageOnShow != StartPage)
                switchTo(StartPage);
            return;
        }
        if (!core::misc::isYoutubeUrl(text)) {
            if (pageOnShow != ErrorPage)
                switchTo(ErrorPage);
            return;
        }
        if (pageOnShow != LoadingPage)
            switchTo(LoadingPage);
        // One lookup at a time: a running one catches up with the text when it ends.
        if (!watcher.isRunning())
            startLookup(text);
    }

    // The result carries the address it was made for, which tells whether it is still wanted. Say
    // A is being looked up when the text becomes B: onAddressChanged shows the loading page but
    // starts nothing; when A ends, A differs from B and the loading page is up, so B is looked up.
    // Had the field been emptied, the start page would be up and A's result simply dropped.
    void onLookupFinished()
    {
        Info const result = watcher.future().result();
        QString const text = address->text();
        if (result.url == text) {
            if (result.isValid()) {
                infoPage->setInfo(result);
                if (pageOnShow != InfoPage) {
                    stacked->setCurrentId(InfoPage, kSwitchMs);
                    buttons->setOkButtonEnabled(true);
                    pageOnShow = InfoPage;
                }
            } else if (pageOnShow != ErrorPage) {
                switchTo(ErrorPage);
            }
            return;
        }
        // The text changed meanwhile; it is looked up now, unless the user emptied it or made it ill-formed.
        if (pageOnShow == LoadingPage)
            startLookup(text);
    }

    void updateTheme()
    {
        auto const theme = ui::common::currentTheme();
        if (!theme)
            return;
        QFont font = theme->titleFont();
        font.setPixelSize(12_dpy);
        font.setWeight(QFont::Medium);
        title->setFont(font);
        title->setTextColor(theme->text().color(ui::common::State(0, ui::common::VisualState::pressed)));
    }

    Dialog* const owner;
    StartWidget* startPage = nullptr;
    LoadingWidget* loadingPage = nullptr;
    ErrorWidget* errorPage = nullptr;
    InfoWidget* infoPage = nullptr;
    ui::controls::IconedButton* closeButton = nullptr;
    ui::controls::PlainText* title = nullptr;
    ui::controls::FlatButton* helpLink = nullptr;
    ui::controls::LineEdit* address = nullptr;
    ui::controls::StackedWidget* stacked = nullptr;
    ui::common::DialogButtons* buttons = nullptr;
    int pageOnShow = StartPage;
    QFutureWatcher<Info> watcher;
    // Shared with the running lookups, which may outlive the dialog.
    std::shared_ptr<std::atomic<bool>> const cancelled = std::make_shared<std::atomic<bool>>(false);
};

Dialog::Dialog()
    : DialogWidget(nullptr, true, ui::common::DialogWidgetIndents(-1, -1, -1, -1)), d(std::make_unique<Impl>(this))
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFixedSize(477_dpx, 288_dpy);

    d->closeButton = new ui::controls::IconedButton(QStringLiteral("header_close"), this);
    d->closeButton->setCursor(Qt::PointingHandCursor);
    d->closeButton->setToolTip(QCoreApplication::translate("Mix", "Close"));
    connect(d->closeButton, &ui::controls::IconedButton::clicked, this, &Dialog::reject);

    d->title = new ui::controls::PlainText(QCoreApplication::translate("YoutubeDialog", "YouTube URL"), this);

    d->helpLink = ui::controls::createLinkButton(QStringLiteral("common_help_accent"), 7_dpx, QString());
    d->helpLink->setParent(this);
    d->helpLink->setText(QCoreApplication::translate("MainMenu", "Help"));
    connect(d->helpLink, &ui::controls::FlatButton::clicked, this,
            [] { QDesktopServices::openUrl(QUrl(core::misc::urls::youtubeHelpPage())); });

    d->address = new ui::controls::LineEdit(this);
    d->address->setFixedHeight(28_dpy);
    // The address field is the timer's context, so if the dialog is deleted within the half
    // second, the call is dropped. qOverload picks the setFocus without arguments.
    QTimer::singleShot(500, d->address, qOverload<>(&QWidget::setFocus));
    // Impl is the context here and for the watcher and the theme: it is destroyed before the base
    // class deletes the child widgets, which ends these connections while the children still
    // exist.
    connect(d->address, &ui::controls::LineEdit::textChanged, d.get(), [this] { d->onAddressChanged(); });
    // The field keeps Return for itself; passed on, it accepts as it does elsewhere in the dialog, that is only on
    // the video info page.
    connect(d->address, &ui::controls::LineEdit::enterPressed, this, &Dialog::accept, Qt::QueuedConnection);

    d->startPage = new StartWidget(nullptr);
    d->loadingPage = new LoadingWidget(nullptr);
    d->errorPage = new ErrorWidget(nullptr, 2_dpy);
    d->infoPage = new InfoWidget(nullptr);

    d->buttons = new ui::common::DialogButtons(this, ui::common::DialogButtons::Ok | ui::common::DialogButtons::Cancel);
    connect(d->buttons, &ui::common::DialogButtons::okButtonClicked, this, &Dialog::accept);
    connect(d->buttons, &ui::common::DialogButtons::cancelButtonClicked, this, &Dialog::reject);
    d->buttons->setOkButtonEnabled(false);

    d->stacked = new ui::controls::StackedWidget(Qt::Vertical, this);
    // The pages follow the typing: a page shown must not take the keyboard from the field being typed into.
    d->stacked->setAutoSetFocus(false);
    d->stacked->addWidget(StartPage, d->startPage);
    d->stacked->addWidget(ErrorPage, d->errorPage);
    d->stacked->addWidget(LoadingPage, d->loadingPage);
    d->stacked->addWidget(InfoPage, d->infoPage);
    d->stacked->setCurrentId(StartPage, 0);

    auto* const layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* const closeRow = new QHBoxLayout;
    closeRow->setSpacing(0);
    closeRow->setContentsMargins(14_dpx, 15_dpy, 14_dpx, 0);
    closeRow->addStretch();
    closeRow->addWidget(d->closeButton);
    layout->addLayout(closeRow);

    auto* const form = new QVBoxLayout;
    form->setSpacing(0);
    form->setContentsMargins(30_dpx, 0, 30_dpx, 0);
    auto* const titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->setSpacing(0);
    titleRow->addWidget(d->title, 0, Qt::AlignLeft);
    titleRow->addWidget(d->helpLink, 0, Qt::AlignRight);
    form->addLayout(titleRow);
    form->addSpacing(12);
    form->addWidget(d->address, 0, Qt::AlignTop);
    layout->addLayout(form);

    layout->addWidget(d->stacked);
    // The row has no margins of its own: it lines up with the field above and keeps off the rounded bottom edge.
    auto* const buttonRow = new QHBoxLayout;
    buttonRow->setContentsMargins(30_dpx, 0, 30_dpx, 12_dpy);
    buttonRow->setSpacing(0);
    buttonRow->addWidget(d->buttons);
    layout->addLayout(buttonRow);

    // Connected before any lookup can start, since the first one begins with a text change after
    // construction; a finish can therefore not be missed.
    connect(&d->watcher, &QFutureWatcher<Info>::finished, d.get(), [this] { d->onLookupFinished(); });
    if (auto* const manager = ui::common::themeManager())
        connect(manager, &ui::common::theme::ThemeManager::themeChanged, d.get(), [this] { d->updateTheme(); });
    d->updateTheme();
}

Dialog::~Dialog() = default;

// Return in the address field comes here without passing the OK button, so the button's state has
// to be checked again.
void Dialog::accept()
{
    if (d->buttons->isOkButtonEnabled())
        DialogWidget::accept();
}

// The info page keeps the last valid video even after the text has moved on to another page, and
// before the first one it holds a default Info, which is not valid.
Info Dialog::info() const
{
    return d->infoPage->info();
}

} // namespace ui::dialogs::youtube

#include "moc_dialog.cpp"
