#pragma once

#include <map>
#include <memory>

namespace core::gl {

class Functions;
class TransitionType;

// One transition type object per group of related types, made on first use and kept until the factory goes.
class TransitionTypeFactory
{
public:
    explicit TransitionTypeFactory(Functions* functions);
    ~TransitionTypeFactory();

    TransitionTypeFactory(TransitionTypeFactory const&) = delete;
    TransitionTypeFactory& operator=(TransitionTypeFactory const&) = delete;

    static int typeToGroup(int type);
    // The group's object with the parameters of this type applied; owned by the factory.
    TransitionType* create(int type);

private:
    std::unique_ptr<TransitionType> createNew(int type) const;
    static void updateTypeParams(TransitionType* object, int type);

    Functions* m_functions = nullptr;
    std::map<int, std::unique_ptr<TransitionType>> m_types;
};

} // namespace core::gl
