/*
 * Declares an undoable switch of one category's enabled flag, addressed by category name at each
 * call. A category that cannot be found is left alone, and perform and undo still return true.
 */
#pragma once

#include "foundation/undo/AbstractAction.h"
#include "foundation/undo/Accessor.h"
#include "values/pins/OptionalPinCategories.h"

#include <memory>

/** Shows or hides one optional pin category; undo restores the flag it had before. */
class SetVisibilityAction : public AbstractAction
{
public:
    SetVisibilityAction(std::shared_ptr<const Accessor<OptionalPinCategories>> accessor,
                        const juce::String& category, bool enabled);

    bool perform() override;
    bool undo() override;

private:
    std::shared_ptr<const Accessor<OptionalPinCategories>> accessor;
    juce::String category;
    bool enabled;
    /* Starts as the opposite of enabled; perform replaces it with the flag it finds, so it is
       reliable only after perform. */
    bool previous;
};

std::shared_ptr<SetVisibilityAction>
makeSetVisibilityAction(std::shared_ptr<const Accessor<OptionalPinCategories>> accessor,
                        const juce::String& category, bool enabled);
