#pragma once

#include "foundation/undo/AbstractAction.h"
#include "timing/scales/Scales.h"

#include <memory>
#include <set>

/**
    Undoable edits of the user's scales. The library must outlive the actions.
    Each perform and undo broadcasts the library once (an edit through the
    edited scale, which the library relays). Message thread, under the document
    mutex held by the action handler. An action whose index no longer names a
    user scale, or an add with an empty mask, is refused (perform gives false).
*/
namespace scale
{

/** Appends a user scale; undo removes the last one. A scale without any degree is refused. */
std::shared_ptr<AbstractAction> makeAddScaleAction(Scales& library, const juce::String& name, Mask mask);

/** Renames and re-masks the user scale at index (the root is kept in the mask); undo restores both. */
std::shared_ptr<AbstractAction> makeEditScaleAction(Scales& library, int index, const juce::String& newName,
                                                    Mask newMask);

/** Removes the user scales at those indices; undo puts each back where it was. */
std::shared_ptr<AbstractAction> makeRemoveScalesAction(Scales& library, const std::set<int>& indices);

} // namespace scale
