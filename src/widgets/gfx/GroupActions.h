#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    Recolouring of SVG drawings at run time, so that one icon file serves every
    colour of the palette. A group is found by the component id the SVG loader
    gives each element from its "id" attribute; the icon files name their
    recolourable group "icon". Message thread (drawables are components).
*/
namespace gfx
{

/** A change applied to a drawable found by id. */
class Action
{
public:
    virtual ~Action() = default;

    /** Changes the drawable and what lies below it; whether anything changed.
        A null drawable changes nothing.
    */
    virtual bool apply(juce::Drawable* drawable) = 0;
};

/** Sets the fill of a shape, or of every shape anywhere below a group. */
class FillGroupAction : public Action
{
public:
    explicit FillGroupAction(juce::Colour colourToUse) : colour(colourToUse) {}
    bool apply(juce::Drawable* drawable) override;

private:
    juce::Colour colour;
};

/** Sets the stroke fill of a shape, or of every shape anywhere below a group. */
class StrokeGroupAction : public Action
{
public:
    explicit StrokeGroupAction(juce::Colour colourToUse) : colour(colourToUse) {}
    bool apply(juce::Drawable* drawable) override;

private:
    juce::Colour colour;
};

/** The first element of the tree, in pre-order and the root first, whose id is
    exactly groupId; null for a null root or when there is none.
*/
juce::Drawable* findDrawableById(juce::Drawable* root, const char* id);

/** As findDrawableById, counting only composites (the search still descends through other kinds). */
juce::DrawableComposite* findCompositeById(juce::Drawable* root, const char* id);

/** As findDrawableById, counting only shapes. */
juce::DrawableShape* findShapeById(juce::Drawable* root, const char* id);

/** Applies the action to the group found by findDrawableById; false when
    there is none or the action changed nothing.
*/
bool applyToGroup(juce::Drawable* root, const char* groupId, Action& action);

} // namespace gfx
