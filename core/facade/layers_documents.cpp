/*
 * Reads and changes the PDF document or presentation a layer shows, and passes their own change
 * signals on as signals of the facade that carry the layer's ID. The facade methods look up afresh
 * what the layer's player shows at each call, so none of them keeps a document between calls. The
 * lasting state is in one Documents object, which maps a layer ID to weak references and signal
 * connections. A layer enters that map when a call here first has it followed; later source and
 * item changes rebind it, and the layer's going removes it.
 */
#include "core/facade/layers.h"

#include "core/core/core.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/pdf/client.h"
#include "libcore/video/pdf/i_document.h"
#include "libcore/video/player/player.h"
#include "libcore/video/player/playlist.h"
#include "libcore/video/presentation/presentation_control.h"
#include "libcore/video/presentation/presentation_explorer.h"
#include "libcore/video/source/info/info.h"
#include "libcore/video/source/info/presentation_info.h"
#include "libcore/video/source/pdf_source.h"
#include "libcore/video/source/source.h"

#include <map>
#include <memory>
#include <vector>

namespace core::facade {

namespace {

using LayerPtr = QSharedPointer<core::video::layer::ILayer>;
using DocumentPtr = std::shared_ptr<core::video::pdf::Client>;
using PresentationPtr = std::shared_ptr<core::video::presentation::PresentationControl>;

// The document the layer's player shows now, when it opened with pages; null for a document that failed, one that
// a damaged file left without a page (the reader takes it, and it would be a column of no height), and any other
// source.
DocumentPtr openDocumentShownBy(LayerPtr const& layer)
{
    core::video::player::Player* const player = layer ? layer->player() : nullptr;
    // A negative index means no item is active, and then the current source is not looked at.
    if (!player || player->activatedItem() < 0)
        return nullptr;
    // The cast gives null both for no source and for a source of another kind, so both end as "no
    // document".
    auto const pdf = player->currentSource().dynamicCast<core::video::source::Pdf>();
    DocumentPtr const document = pdf ? pdf->documentClient() : nullptr;
    bool const usable = document && document->state() == core::video::pdf::IDocument::Open && document->pageCount() > 0;
    return usable ? document : nullptr;
}

// The presentation of the layer's active item, as the video core's presentation explorer holds it for the item's
// file; null while the explorer holds none for it.
PresentationPtr presentationShownBy(core::Core& root, LayerPtr const& layer)
{
    core::video::player::Player* const player = layer ? layer->player() : nullptr;
    QSharedPointer<core::video::player::PlayList> const playlist = player ? player->playlist() : nullptr;
    int const active = player ? player->activatedItem() : -1;
    // The index comes from the player and the item from the playlist, so the list is asked whether
    // it has that index before item() is called.
    if (!playlist || active < 0 || !playlist->isItemExist(active))
        return nullptr;
    auto const item = playlist->item(active).dynamicCast<core::video::source::info::PresentationInfo>();
    core::video::ICore* const video = root.videoCore();
    auto* const explorer = video ? video->presentationExplorer() : nullptr;
    return item && explorer ? explorer->presentation(item->path()) : nullptr;
}

} // namespace

// Follows the document and the presentation each asked-about layer shows, and passes on what they report as the
// facade's signals; a switch of the layer's source or item moves the following to what it shows then.
class Layers::Documents : public QObject
{
public:
    explicit Documents(Layers& owner) : QObject(&owner), owner(owner)
    {
        // These run for every layer of the facade; followAgain and forget pass over the IDs that
        // have no entry.
        connect(&owner, &Layers::sourceChanged, this, [this](int layerId) { followAgain(layerId); });
        connect(&owner, &Layers::activeItemChanged, this, [this](int layerId, int) { followAgain(layerId); });
        connect(&owner, &Layers::layerGone, this, [this](int layerId) { forget(layerId); });
    }

    // Binds the reports of what the layer shows now; the bindings of what it showed before go.
    void follow(int layerId)
    {
        LayerPtr const layer = owner.livingLayer(layerId);
        if (!layer) {
            forget(layerId);
            return;
        }
        // The entry is made even when the layer shows neither a document nor a presentation. It
        // marks the layer as asked about, so that followAgain picks up a document that comes with
        // a later source.
        Followed& entry = followed[layerId];
        DocumentPtr const document = openDocumentShownBy(layer);
        // The same document again changes nothing, so repeated calls don't double the signals. The
        // second half is for a document already destroyed: its weak pointer locks to null and
        // equals "no document now", yet the three old connection handles are still listed and have
        // to be cleared.
        if (document != entry.document.lock() || (!document && !entry.documentReports.empty())) {
            for (QMetaObject::Connection const& report : entry.documentReports)
                disconnect(report);
            entry.documentReports.clear();
            entry.document = document;
            if (document) {
                // One handler serves all three signals and sends only the layer's ID; a listener
                // gets the new values from documentView.
                auto const moved = [this, layerId] { emit owner.documentViewChanged(layerId); };
                using core::video::pdf::Client;
                entry.documentReports = {connect(document.get(), &Client::viewRectChanged, this, moved),
                                         connect(document.get(), &Client::scaleFactorChanged, this, moved),
                                         connect(document.get(), &Client::rotationChanged, this, moved)};
            }
        }
        // The presentation is compared and rebound apart from the document, so a change of one
        // leaves the other's connections standing.
        PresentationPtr const presentation = presentationShownBy(owner.engineRoot(), layer);
        if (presentation != entry.presentation.lock() || (!presentation && !entry.presentationReports.empty())) {
            for (QMetaObject::Connection const& report : entry.presentationReports)
                disconnect(report);
            entry.presentationReports.clear();
            entry.presentation = presentation;
            if (presentation) {
                using core::video::presentation::PresentationControl;
                // The handlers need the presentation to read its state. A shared pointer kept in a
                // connection of the presentation itself would hold it alive for as long as the
                // connection stands.
                std::weak_ptr<PresentationControl> const weak = presentation;
                entry.presentationReports = {
                    connect(presentation.get(), &PresentationControl::stateChanged, this,
                            [this, layerId, weak] {
                                if (PresentationPtr const living = weak.lock())
                                    emit owner.presentationStateChanged(layerId, living->state());
                            }),
                    connect(presentation.get(), &PresentationControl::currentSlideChanged, this, [this, layerId, weak] {
                        if (PresentationPtr const living = weak.lock())
                            emit owner.currentSlideChanged(layerId, living->currentSlideNumber());
                    })};
            }
        }
    }

private:
    // What is followed for one layer. The references are weak, so following a document or
    // presentation does not prolong its life.
    struct Followed
    {
        std::weak_ptr<core::video::pdf::Client> document;
        std::weak_ptr<core::video::presentation::PresentationControl> presentation;
        std::vector<QMetaObject::Connection> documentReports;
        std::vector<QMetaObject::Connection> presentationReports;
    };

    void followAgain(int layerId)
    {
        if (followed.count(layerId))
            follow(layerId);
    }

    void forget(int layerId)
    {
        auto const found = followed.find(layerId);
        if (found == followed.end())
            return;
        // Destroying a connection handle does not disconnect it, so each is disconnected before
        // the entry is erased; otherwise the signals would go on for a forgotten layer.
        for (QMetaObject::Connection const& report : found->second.documentReports)
            disconnect(report);
        for (QMetaObject::Connection const& report : found->second.presentationReports)
            disconnect(report);
        followed.erase(found);
    }

    Layers& owner;
    std::map<int, Followed> followed;
};

Layers::Documents& Layers::documents() const
{
    // Made at first use and parented to the facade, which deletes it. The const_cast is needed
    // because const queries come here too, while the object needs a non-const parent to emit
    // through.
    if (!m_documents)
        m_documents = new Documents(const_cast<Layers&>(*this));
    return *m_documents;
}

std::optional<Layers::DocumentView> Layers::documentView(int layerId) const
{
    // Asking has a lasting effect: a living layer is followed from here on, even when the answer
    // is empty.
    documents().follow(layerId);
    DocumentPtr const document = openDocumentShownBy(livingLayer(layerId));
    if (!document)
        return std::nullopt;
    DocumentView view;
    view.viewRect = document->viewRect();
    view.documentHeight = document->documentHeight();
    view.scale = document->scaleFactor();
    view.minScale = document->minScaleFactor();
    view.maxScale = document->maxScaleFactor();
    // The same numbering that setDocumentRotation takes, so a value read here can be handed back
    // there.
    view.rotation = static_cast<int>(document->rotation());
    return view;
}

bool Layers::setDocumentScale(int layerId, double scale, QPointF const& anchor)
{
    DocumentPtr const document = openDocumentShownBy(livingLayer(layerId));
    if (!document)
        return false;
    // Bound before the change, so that a signal the change itself sets off already reaches the
    // facade's listeners.
    documents().follow(layerId);
    document->setScaleFactor(scale, anchor);
    return true;
}

bool Layers::setDocumentRotation(int layerId, int quarterTurns)
{
    DocumentPtr const document = openDocumentShownBy(livingLayer(layerId));
    if (!document)
        return false;
    documents().follow(layerId);
    // A number outside the range is not wrapped round or refused: one past CounterClockwise turns
    // the document Upright, and the call still returns true.
    bool const known = quarterTurns >= core::video::pdf::Upright && quarterTurns <= core::video::pdf::CounterClockwise;
    document->setRotation(known ? static_cast<core::video::pdf::Rotation>(quarterTurns) : core::video::pdf::Upright);
    return true;
}

bool Layers::scrollDocument(int layerId, QPoint const& displacement)
{
    DocumentPtr const document = openDocumentShownBy(livingLayer(layerId));
    if (!document)
        return false;
    documents().follow(layerId);
    document->scrollTo(displacement);
    return true;
}

bool Layers::fitDocumentToLayer(int layerId)
{
    LayerPtr const layer = livingLayer(layerId);
    DocumentPtr const document = openDocumentShownBy(layer);
    if (!document)
        return false;
    documents().follow(layerId);
    // The layer needs no null check of its own, since a document is found only through a living
    // layer.
    document->setLayerGeometry(layer->geometry());
    return true;
}

std::optional<Layers::PresentationView> Layers::presentationView(int layerId) const
{
    documents().follow(layerId);
    PresentationPtr const presentation = presentationShownBy(engineRoot(), livingLayer(layerId));
    if (!presentation)
        return std::nullopt;
    PresentationView view;
    view.state = presentation->state();
    view.slideCount = presentation->slideCount();
    view.currentSlide = presentation->currentSlideNumber();
    return view;
}

bool Layers::startSlideshow(int layerId)
{
    PresentationPtr const presentation = presentationShownBy(engineRoot(), livingLayer(layerId));
    if (!presentation)
        return false;
    // Following starts first, so the state changes of the starting slideshow are passed on even if
    // presentationView was never called.
    documents().follow(layerId);
    presentation->startSlideshow();
    return true;
}

bool Layers::stopSlideshow(int layerId)
{
    PresentationPtr const presentation = presentationShownBy(engineRoot(), livingLayer(layerId));
    if (!presentation)
        return false;
    // No following is set up here; the stop is reported through the facade only if the layer was
    // already followed.
    presentation->stopSlideshow();
    return true;
}

} // namespace core::facade
