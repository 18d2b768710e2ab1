/*
 * Ties one attribute of a partset's "Parameters" element to one host parameter, in both
 * directions. Loading asks an element for an action that goes from the reader's current value to
 * the stored one; saving has it write the current value under the same name. The descriptor owns
 * its elements and keeps them in the order they were added.
 */
#include "core/presets/PartsetDescriptor.h"

#include "foundation/undo/ParamChangeAction.h"

namespace
{
class ParamElement : public PartsetDescriptor::Element
{
public:
    // Keeps references to the reader and the changer, so both must outlive the element.
    ParamElement(int parameterIndex, const juce::String& attributeName, const DocumentState::Parameters& r,
                 ParameterChanger& c)
        : index(parameterIndex), name(attributeName), reader(r), changer(c)
    {
    }

    std::unique_ptr<AbstractAction> makeAction(const juce::XmlElement& parameters) const override
    {
        // A missing attribute stands for the parameter's default, not its present value: a partset
        // without it resets the parameter.
        const auto newValue = parameters.hasAttribute(name) ? (float)parameters.getDoubleAttribute(name)
                                                            : reader.getDefaultValue(index);
        return makeParamChangeAction(changer, index, reader.getValue(index), newValue);
    }

    bool write(juce::XmlElement& parameters) override
    {
        parameters.setAttribute(name, (double)reader.getValue(index));
        return true;
    }

private:
    const int index;
    const juce::String name;
    const DocumentState::Parameters& reader;
    ParameterChanger& changer;
};
} // namespace

PartsetDescriptor::PartsetDescriptor(const juce::String& kindName, const juce::String& displayTitle)
    : name(kindName), title(displayTitle)
{
}

void PartsetDescriptor::addElement(std::unique_ptr<Element> element)
{
    jassert(element != nullptr);
    elements.push_back(std::move(element));
}

namespace partset
{
std::unique_ptr<PartsetDescriptor::Element> makeParameterElement(int index, const juce::String& attributeName,
                                                                 const DocumentState::Parameters& reader,
                                                                 ParameterChanger& changer)
{
    return std::make_unique<ParamElement>(index, attributeName, reader, changer);
}
} // namespace partset
