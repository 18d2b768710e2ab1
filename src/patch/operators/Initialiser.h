#pragma once

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <memory>
#include <vector>

class Operator;

namespace module
{

/**
    Prepares a freshly made operator before the patch admits it: restores saved
    state, names it, shows it on the panel, sets a sequencer's conduct mode.
    Immutable once made and shared by shared pointers to const, so an add-module
    action can apply the same initialiser at every redo. Message thread.
*/
class Initialiser
{
public:
    virtual ~Initialiser() = default;
    /** False refuses the operator, which the patch then destroys. */
    virtual bool apply(Operator& op) const = 0;
};

/** Applies its children in order, stopping at the first refusal. */
class CompoundInitialiser : public Initialiser
{
public:
    void add(std::shared_ptr<const Initialiser> child) { children.push_back(std::move(child)); }
    bool apply(Operator& op) const override;

private:
    std::vector<std::shared_ptr<const Initialiser>> children;
};

/**
    Restores the operator's state from a copy of the element's child elements
    other than "Module" (a macro's inner operators are made by the patch). Null
    accepts the operator unchanged. The element is not kept.
*/
std::unique_ptr<Initialiser> makeXmlStateInitialiser(const juce::XmlElement* element, bool standAlone);
/** Sets "name", notifying. */
std::unique_ptr<Initialiser> makeNameInitialiser(const juce::String& name);
/** Shows a panel operator on the panel and moves its "PanelBounds" by the offset; other operators throw
 * std::bad_cast. */
std::unique_ptr<Initialiser> makeShowOnPanelInitialiser(const juce::Point<int>& offset);
/** Sets a sequencer's "patternConduct" choice; refuses operators without one. */
std::unique_ptr<Initialiser> makeSeqConductInitialiser(int choiceIndex);

} // namespace module
