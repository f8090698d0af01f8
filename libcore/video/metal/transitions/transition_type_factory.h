#pragma once

#include <map>
#include <memory>

namespace core::video::metal {

class RenderContext;
class TransitionType;

// One transition type object per group of related types (the passes through black and white, the two flows, the
// two wipes, the five popups, the four splits), made on first use, its pipeline built then, and kept until the
// factory goes, also when the pipeline could not be built.
//
// Threads: the video thread only.
class TransitionTypeFactory
{
public:
    // The context is not owned.
    explicit TransitionTypeFactory(RenderContext* context);
    ~TransitionTypeFactory();

    TransitionTypeFactory(TransitionTypeFactory const&) = delete;
    TransitionTypeFactory& operator=(TransitionTypeFactory const&) = delete;

    // The types 1 to 15 by the group they share; any other value is its own group.
    static int typeToGroup(int type);
    // The group's object with the parameters of this type set; owned by the factory. Null for Random, Cut and
    // values that are not transition types.
    TransitionType* create(int type);

private:
    std::unique_ptr<TransitionType> createNew(int type) const;
    static void updateTypeParams(TransitionType* instance, int type);

    RenderContext* const m_context;
    std::map<int, std::unique_ptr<TransitionType>> m_types;
};

} // namespace core::video::metal
