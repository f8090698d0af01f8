/*
 * Maps a transition number to a ready object: create folds the number into a group, looks the
 * group up in m_types, builds the object on a miss and then applies the number's own settings.
 * Numbers of one group share one object. The ranges are repeated in typeToGroup, createNew and
 * updateTypeParams and must agree.
 */
#include "libcore/video/gl/transitions/transition_type_factory.h"

#include "libcore/video/gl/transitions/transition_type.h"

namespace core::gl {

TransitionTypeFactory::TransitionTypeFactory(Functions* functions) : m_functions(functions) {}

// Defined here, where TransitionType is complete: the header only forward-declares it, and the
// map's unique_ptr needs the full type to delete it.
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
    // 0 and numbers outside 1 to 15 form their own group, so 20 gets a plain TransitionType under
    // key 20.
    return type;
}

TransitionType* TransitionTypeFactory::create(int type)
{
    int const group = typeToGroup(type);
    auto found = m_types.find(group);
    if (found == m_types.end())
        found = m_types.emplace(group, createNew(type)).first;
    // Runs on a hit too: create(1) then create(2) returns the same pointer, its colour now white
    // instead of black.
    updateTypeParams(found->second.get(), type);
    return found->second.get();
}

std::unique_ptr<TransitionType> TransitionTypeFactory::createNew(int type) const
{
    switch (type) {
    case 0:
        return std::make_unique<TransitionTypeCrossfade>(m_functions);
    case 1:
    case 2:
        return std::make_unique<TransitionTypeThroughColor>(m_functions);
    case 3:
    case 4:
        return std::make_unique<TransitionTypeFlow>(m_functions);
    case 5:
    case 6:
        return std::make_unique<TransitionTypeWipe>(m_functions);
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
        return std::make_unique<TransitionTypePopup>(m_functions);
    case 12:
    case 13:
    case 14:
    case 15:
        return std::make_unique<TransitionTypeSplit>(m_functions);
    default:
        return std::make_unique<TransitionType>(m_functions);
    }
}

void TransitionTypeFactory::updateTypeParams(TransitionType* object, int type)
{
    // The static casts check nothing and rely on the object's group: 8 is found under key 11,
    // which createNew filled with a TransitionTypePopup. A range widened here alone would cast to
    // the wrong class.
    if (type == 1 || type == 2) {
        static_cast<TransitionTypeThroughColor*>(object)->setTransitionColor(type == 1 ? QColor(0, 0, 0, 255)
                                                                                       : QColor(255, 255, 255, 255));
    } else if (type == 3 || type == 4) {
        static_cast<TransitionTypeFlow*>(object)->setIsHorizontal(type == 3);
    } else if (type == 5 || type == 6) {
        static_cast<TransitionTypeWipe*>(object)->setIsHorizontal(type == 5);
    } else if (type >= 7 && type <= 11) {
        static_cast<TransitionTypePopup*>(object)->setType(type);
    } else if (type >= 12 && type <= 15) {
        static_cast<TransitionTypeSplit*>(object)->setType(type);
    }
}

} // namespace core::gl
