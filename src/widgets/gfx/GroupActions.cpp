/*
 * Searches drawable trees by id and recolours the shapes found below a match. The three find
 * functions are one template that differs in the type it accepts, and the two actions share one
 * tree walk that differs in the setter it calls. applyToGroup joins a search to an action.
 */
#include "widgets/gfx/GroupActions.h"

namespace gfx
{
namespace
{
template <typename Kind>
Kind* findById(juce::Drawable* root, const char* id)
{
    if (root == nullptr)
        return nullptr;

    // An element with the right id but the wrong type is passed over, and the search goes on among
    // its children.
    if (auto* match = dynamic_cast<Kind*>(root); match != nullptr && root->getComponentID() == id)
        return match;

    for (auto* child : root->getChildren())
        if (auto* found = findById<Kind>(dynamic_cast<juce::Drawable*>(child), id))
            return found;

    return nullptr;
}

// A shape ends the descent; for other drawables each child goes back through action.apply. A child
// that is no Drawable casts to null and counts as unchanged.
template <typename SetColour>
bool applyToShapes(Action& action, juce::Drawable* drawable, SetColour&& setColour)
{
    if (drawable == nullptr)
        return false;

    if (auto* shape = dynamic_cast<juce::DrawableShape*>(drawable))
    {
        setColour(*shape);
        return true;
    }

    bool changed = false;

    // The call must stand left of the ||, or short-circuiting would leave every shape after the
    // first changed one in its old colour.
    for (auto* child : drawable->getChildren())
        changed = action.apply(dynamic_cast<juce::Drawable*>(child)) || changed;

    return changed;
}
} // namespace

bool FillGroupAction::apply(juce::Drawable* drawable)
{
    return applyToShapes(*this, drawable,
                         [this](juce::DrawableShape& shape) { shape.setFill(juce::FillType(colour)); });
}

bool StrokeGroupAction::apply(juce::Drawable* drawable)
{
    return applyToShapes(*this, drawable,
                         [this](juce::DrawableShape& shape) { shape.setStrokeFill(juce::FillType(colour)); });
}

juce::Drawable* findDrawableById(juce::Drawable* root, const char* id)
{
    return findById<juce::Drawable>(root, id);
}

juce::DrawableComposite* findCompositeById(juce::Drawable* root, const char* id)
{
    return findById<juce::DrawableComposite>(root, id);
}

juce::DrawableShape* findShapeById(juce::Drawable* root, const char* id)
{
    return findById<juce::DrawableShape>(root, id);
}

bool applyToGroup(juce::Drawable* root, const char* groupId, Action& action)
{
    auto* group = findDrawableById(root, groupId);
    return group != nullptr && action.apply(group);
}

} // namespace gfx
