/*
 * Hands out the object that draws a given transition type, making it on first use and keeping it
 * for later frames. Types that differ only in colour, direction or corner form a group and share
 * one object, and so one pipeline; create() therefore sets the parameters of the requested type on
 * each call, whether the object is new or found.
 */
#include "libcore/video/metal/transitions/transition_type_factory.h"

#include "libcore/video/metal/transitions/transition_type.h"

namespace core::video::metal {

TransitionTypeFactory::TransitionTypeFactory(RenderContext* context) : m_context(context) {}

TransitionTypeFactory::~TransitionTypeFactory() = default;

int TransitionTypeFactory::typeToGroup(int type)
{
    if (type == 1 || type == 2)
        return 1;
    if (type == 3 || type == 4)
        return 3;
    if (type == 5 || type == 6)
        return 5;
    if (type >= 7 && type <= 11)
        return 11;
    if (type >= 12 && type <= 15)
        return 12;
    // Other values are their own key. None can collide with a group's key, as 1, 3, 5, 11 and 12
    // each lie within their own range.
    return type;
}

TransitionType* TransitionTypeFactory::create(int type)
{
    int const group = typeToGroup(type);
    auto const found = m_types.find(group);
    if (found != m_types.end()) {
        updateTypeParams(found->second.get(), type);
        // The factory keeps ownership. Asking for 8 after 7 returns the same popup object, now set
        // to 8, so an earlier pointer sees the change too.
        return found->second.get();
    }
    std::unique_ptr<TransitionType> instance = createNew(type);
    if (!instance)
        return nullptr;
    // A type whose init() fails is stored all the same: later calls find it and do not build the
    // pipeline again, and the caller has to check isValid().
    instance->init();
    updateTypeParams(instance.get(), type);
    TransitionType* const made = instance.get();
    m_types.emplace(group, std::move(instance));
    return made;
}

std::unique_ptr<TransitionType> TransitionTypeFactory::createNew(int type) const
{
    switch (type) {
    case 0:
        return std::make_unique<TransitionTypeCrossfade>(m_context);
    case 1:
    case 2:
        return std::make_unique<TransitionTypeThroughColor>(m_context);
    case 3:
    case 4:
        return std::make_unique<TransitionTypeFlow>(m_context);
    case 5:
    case 6:
        return std::make_unique<TransitionTypeWipe>(m_context);
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
        return std::make_unique<TransitionTypePopup>(m_context);
    case 12:
    case 13:
    case 14:
    case 15:
        return std::make_unique<TransitionTypeSplit>(m_context);
    default:
        return nullptr;
    }
}

void TransitionTypeFactory::updateTypeParams(TransitionType* instance, int type)
{
    // The casts are unchecked and rely on the instance coming from this type's group. The ranges
    // here, in typeToGroup() and in createNew() must be changed together, or a cast would reach an
    // object of another class.
    if (type == 1 || type == 2) {
        int const component = type == 1 ? 0 : 255;
        static_cast<TransitionTypeThroughColor*>(instance)->setTransitionColor(
            QColor(component, component, component, 255));
    } else if (type == 3 || type == 4) {
        static_cast<TransitionTypeFlow*>(instance)->setIsHorizontal(type == 3);
    } else if (type == 5 || type == 6) {
        static_cast<TransitionTypeWipe*>(instance)->setIsHorizontal(type == 5);
    } else if (type >= 7 && type <= 11) {
        static_cast<TransitionTypePopup*>(instance)->setType(type);
    } else if (type >= 12 && type <= 15) {
        static_cast<TransitionTypeSplit*>(instance)->setType(type);
    }
}

} // namespace core::video::metal
