/*
 * Implements the steps that set up a new operator, each a small class hidden behind a maker
 * function. Every step stores its settings when made and changes only the operator in apply, so
 * one step can serve several operators. Steps report trouble in two ways: false for a refusal,
 * std::bad_cast where a needed attribute is missing or of another type.
 */
#include "patch/operators/Initialiser.h"

#include "patch/operators/Operator.h"
#include "values/attributes/AreaAttribute.h"
#include "values/attributes/AttrEnum.h"
#include "values/attributes/AttrString.h"
#include "values/attributes/PodAttrBase.h"

#include <atomic>
#include <typeinfo>

namespace module
{

bool CompoundInitialiser::apply(Operator& op) const
{
    // Changes made by earlier children stay on the operator when a later one refuses; an empty
    // list accepts.
    for (auto& child : children)
        if (!child->apply(op))
            return false;

    return true;
}

namespace
{

class XmlStateInitialiser : public Initialiser
{
public:
    XmlStateInitialiser(const juce::XmlElement* element, bool standAlone) : standAlone(standAlone)
    {
        if (element == nullptr)
            return;

        // Only the tag name is taken over; the element's own attributes are not copied.
        state = std::make_unique<juce::XmlElement>(element->getTagName());

        for (auto* child : element->getChildIterator())
            if (!child->hasTagName("Module"))
                state->addChildElement(new juce::XmlElement(*child));
    }

    bool apply(Operator& op) const override
    {
        return state == nullptr || op.loadPersistables(*state, standAlone);
    }

private:
    std::unique_ptr<juce::XmlElement> state;
    const bool standAlone;
};

class NameInitialiser : public Initialiser
{
public:
    explicit NameInitialiser(const juce::String& name) : name(name) {}

    bool apply(Operator& op) const override
    {
        op.getNameAttribute()->setValue(name);
        return true;
    }

private:
    const juce::String name;
};

class ShowOnPanelInitialiser : public Initialiser
{
public:
    explicit ShowOnPanelInitialiser(juce::Point<int> offset) : offset(offset) {}

    bool apply(Operator& op) const override
    {
        // The cast is to a reference, so an attribute of another type throws instead of giving
        // null.
        auto& shown = dynamic_cast<AttrBool&>(require(op, "ShowUiOnPanel"));

        if (!shown.getValue())
            shown.setValue(true);

        auto& bounds = dynamic_cast<AreaAttribute&>(require(op, "PanelBounds"));
        // The move is relative and keeps the size: bounds at (10, 20) with offset (5, -5) end at
        // (15, 15). A second apply on the same operator would move it again.
        bounds.setBounds(bounds.getBounds().translated(offset.x, offset.y));
        return true;
    }

private:
    static PersistableAttribute& require(Operator& op, const char* name)
    {
        auto* attribute = op.findPersistable(name);

        // Throws what a failed reference cast throws, so a caller handles a missing attribute and
        // a wrong type alike.
        if (attribute == nullptr)
            throw std::bad_cast();

        return *attribute;
    }

    const juce::Point<int> offset;
};

class SeqConductInitialiser : public Initialiser
{
public:
    explicit SeqConductInitialiser(int choice) : choice(choice) {}

    bool apply(Operator& op) const override
    {
        // A dynamic_cast of null gives null, so the one check below covers both a missing
        // attribute and one that is not an AttrEnum.
        auto* conduct = dynamic_cast<AttrEnum*>(op.findPersistable("patternConduct"));

        if (conduct == nullptr)
            return false;

        conduct->setValue(choice);
        return true;
    }

private:
    const int choice;
};

} // namespace

std::unique_ptr<Initialiser> makeXmlStateInitialiser(const juce::XmlElement* element, bool standAlone)
{
    return std::make_unique<XmlStateInitialiser>(element, standAlone);
}

std::unique_ptr<Initialiser> makeNameInitialiser(const juce::String& name)
{
    return std::make_unique<NameInitialiser>(name);
}

std::unique_ptr<Initialiser> makeShowOnPanelInitialiser(const juce::Point<int>& offset)
{
    return std::make_unique<ShowOnPanelInitialiser>(offset);
}

std::unique_ptr<Initialiser> makeSeqConductInitialiser(int choiceIndex)
{
    return std::make_unique<SeqConductInitialiser>(choiceIndex);
}

} // namespace module
