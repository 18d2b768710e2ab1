#pragma once

#include "values/attributes/Section.h"

#include <juce_core/juce_core.h>

#include <vector>

/**
    The document's named sections in registration order, which is also the
    order in which they are saved. The registry does not own the sections; they
    must outlive it or be removed first. Message thread.
*/
class DocumentSections
{
public:
    DocumentSections() = default;

    /** Appends a section; a second section under an existing name is refused (false). */
    bool add(const juce::String& name, Section& section);

    int size() const noexcept { return (int)entries.size(); }
    juce::StringArray getNames() const;
    Section* find(const juce::String& name) const;

    /** Every section into a child element named after it, in order. */
    void save(juce::XmlElement& document) const;

    /** Loads each section from its child element, or sets it to default when
        the child is missing. False when a section refuses its element.
    */
    bool load(const juce::XmlElement& document);

    /** After a load that answered false: which section refused first, and its reason. */
    juce::String getRefusalReason() const { return refusalReason; }

    /** Clears every section in reverse order, then sets each to default. */
    void setToDefault();

private:
    struct Entry
    {
        juce::String name;
        Section* section;
    };
    std::vector<Entry> entries;
    juce::String refusalReason;

    JUCE_DECLARE_NON_COPYABLE(DocumentSections)
};
