/*
 * Shows pictures in a sliding stack, with a dot for each and an arrow at either end. Arrow clicks,
 * dot clicks and the public selectNextSlide() all end in Impl::show(), which updates the dots, the
 * stack and then the arrows. The current slide is kept in the stack alone; the slides vector
 * shares its numbering, so a position in one is valid in the other. Arriving at the last slide is
 * reported from the arrow update.
 */
#include "ui/dialogs/introduction_to_use/content.h"

#include "ui/common/types/dpi.h"
#include "ui/controls/iconed_button.h"
#include "ui/controls/stacked_widget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

#include <utility>
#include <vector>

// The slide pictures are compiled into this library; a static library keeps them only when something names them.
static void initIntroductionResources()
{
    // The macro declares a function of the global namespace, so it has to be used outside the
    // namespaces below.
    Q_INIT_RESOURCE(introduction_to_use);
}

namespace ui::dialogs::introduction_to_use {

namespace {

constexpr int kTransitionMs = 300;

} // namespace

class Content::Impl : public QObject
{
public:
    explicit Impl(Content* owner);

    void selectNextSlide();
    void selectPreviousSlide();
    void selectSlide();

    Content* owner;
    controls::StackedWidget* stack = nullptr;
    controls::IconedButton* nextButton = nullptr;
    controls::IconedButton* prevButton = nullptr;
    std::vector<std::pair<QLabel*, controls::IconedButton*>> slides;

private:
    void show(int index);
    void updateArrows();
};

Content::Impl::Impl(Content* owner) : owner(owner)
{
    initIntroductionResources();

    nextButton = new controls::IconedButton(QStringLiteral("dialogs/introduction_to_use/next_slide"), owner);
    nextButton->setCursor(Qt::PointingHandCursor);
    connect(nextButton, &controls::BaseButton::clicked, this, &Impl::selectNextSlide);
    prevButton = new controls::IconedButton(QStringLiteral("dialogs/introduction_to_use/prev_slide"), owner);
    prevButton->setCursor(Qt::PointingHandCursor);
    connect(prevButton, &controls::BaseButton::clicked, this, &Impl::selectPreviousSlide);

    for (QString const number : {QStringLiteral("1"), QStringLiteral("2")}) {
        // The pictures hold twice the pixels of their place, so that a screen of ratio 2 shows them pixel for pixel.
        QPixmap picture(QStringLiteral(":images/dialogs/introduction_to_use/slide_") + number + QStringLiteral(".png"));
        picture.setDevicePixelRatio(owner->devicePixelRatioF());
        auto* const label = new QLabel();
        label->setFixedSize(480_dpx, 245_dpy);
        label->setScaledContents(true);
        label->setPixmap(picture);
        auto* const dot = new controls::IconedButton(QStringLiteral("dialogs/introduction_to_use/dot_slide"), owner);
        dot->setCursor(Qt::PointingHandCursor);
        connect(dot, &controls::BaseButton::clicked, this, &Impl::selectSlide);
        slides.emplace_back(label, dot);
    }

    stack = new controls::StackedWidget(Qt::Horizontal, nullptr);
    stack->setFixedSize(480_dpx, 245_dpy);
    stack->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < int(slides.size()); ++i)
        stack->addWidget(i, slides[std::size_t(i)].first);

    // Set directly instead of through show(), as no dot needs clearing yet. With two slides the
    // arrow update emits nothing here; with one it would emit before anyone could connect.
    stack->setCurrentIndex(0, kTransitionMs);
    slides.front().second->activateState(1);
    updateArrows();

    auto* const layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8_dpy);
    layout->addWidget(stack);
    auto* const row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8_dpx);
    row->addWidget(prevButton, 0, Qt::AlignLeft);
    row->addStretch(0);
    for (auto const& slide : slides)
        row->addWidget(slide.second, 0, Qt::AlignCenter);
    row->addStretch(0);
    row->addWidget(nextButton, 0, Qt::AlignRight);
    layout->addLayout(row);
}

// Clears all dots, so the previous index need not be known. The arrows come last because
// updateArrows() reads the new index back from the stack.
void Content::Impl::show(int index)
{
    for (auto const& slide : slides)
        slide.second->activateState(0);
    stack->setCurrentIndex(index, kTransitionMs);
    slides[std::size_t(index)].second->activateState(1);
    updateArrows();
}

void Content::Impl::selectNextSlide()
{
    int const current = stack->currentId();
    int const count = int(slides.size());
    // With two slides, 0 goes to 1 and 1 wraps to 0; a negative id also gives 0. The next arrow is
    // disabled on the last slide, so the wrap serves callers of Content::selectNextSlide().
    show(current + 1 < count && current >= 0 ? current + 1 : 0);
}

void Content::Impl::selectPreviousSlide()
{
    int current = stack->currentId();
    // From slide 0, or a negative id, current becomes 2 and show(1) selects the last slide.
    if (current <= 0)
        current = int(slides.size());
    show(current - 1);
}

void Content::Impl::selectSlide()
{
    // Set only while a signal runs this slot; in a direct call it is null, no dot matches and
    // nothing happens.
    auto const* const dot = sender();
    for (int i = 0; i < int(slides.size()); ++i) {
        if (slides[std::size_t(i)].second == dot) {
            show(i);
            return;
        }
    }
}

void Content::Impl::updateArrows()
{
    // Both are enabled first, so that leaving an end gives its arrow back. The two tests are
    // independent: a lone slide would disable both.
    prevButton->setEnabled(true);
    nextButton->setEnabled(true);
    int const index = stack->currentIndex();
    if (index == 0)
        prevButton->setEnabled(false);
    if (index == stack->count() - 1) {
        emit owner->reachedLastSlide();
        nextButton->setEnabled(false);
    }
}

Content::Content() : d(std::make_unique<Impl>(this)) {}

Content::~Content() = default;

void Content::selectNextSlide()
{
    d->selectNextSlide();
}

} // namespace ui::dialogs::introduction_to_use

#include "moc_content.cpp"
