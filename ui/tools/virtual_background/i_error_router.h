#pragma once

namespace ui::tools::virtual_background {

// Where the parts of the background panels report that the engine lacks what a mode needs (the components of the
// blur or of the replacement are missing). Every panel object that changes a layer's virtual background owns one
// and hands the pointer to its presenters, the selection tab and the list controller, which may also be given none.
//
// Each route answers 1 when it has dealt with the failure and the caller should stop trying; any other answer lets
// the caller carry on with its next choice.
class IErrorRouter
{
public:
    virtual ~IErrorRouter() = default;

    virtual int onBlurDependenciesMissing() = 0;
    virtual int onReplaceDependenciesMissing() = 0;
};

} // namespace ui::tools::virtual_background
