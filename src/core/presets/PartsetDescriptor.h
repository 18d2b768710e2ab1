#pragma once

#include "core/document/DocumentState.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

class AbstractAction;
class ParameterChanger;

/**
    One kind of partial preset: its name (also its folder inside the library's
    "Partsets"), the title the partset browser shows, and the parts of the
    document it carries, each read from and written to the "Parameters" child
    of a "Partset" element. Message thread.
*/
class PartsetDescriptor
{
public:
    class Element
    {
    public:
        virtual ~Element() = default;
        /** The undoable change that brings this part to the element's value; null for none. */
        virtual std::unique_ptr<AbstractAction> makeAction(const juce::XmlElement& parameters) const = 0;
        virtual bool write(juce::XmlElement& parameters) = 0;
    };

    PartsetDescriptor(const juce::String& name, const juce::String& title);

    juce::String getName() const { return name; }
    juce::String getTitle() const { return title; }

    /** Where the partset browser of this kind opens (its top left), in the editor's main component. */
    int getBrowserX() const noexcept { return browserX; }
    int getBrowserY() const noexcept { return browserY; }
    void setBrowserPosition(int x, int y) noexcept
    {
        browserX = x;
        browserY = y;
    }

    void addElement(std::unique_ptr<Element> element);
    const std::vector<std::unique_ptr<Element>>& getElements() const noexcept { return elements; }

private:
    juce::String name, title;
    int browserX = 0, browserY = 0;
    std::vector<std::unique_ptr<Element>> elements;

    JUCE_DECLARE_NON_COPYABLE(PartsetDescriptor)
};

namespace partset
{
/** One host parameter stored under an attribute name; the references are not owned. */
std::unique_ptr<PartsetDescriptor::Element> makeParameterElement(int index, const juce::String& attributeName,
                                                                 const DocumentState::Parameters& reader,
                                                                 ParameterChanger& changer);
} // namespace partset
