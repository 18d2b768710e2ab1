#pragma once

#include <juce_core/juce_core.h>

/**
    One named part of the document (the patch, the mixer, the playlist, a settings
    section) as the document drives it.

    The document saves sections in registration order, each into a new child
    element named after it; before a load it clears, in reverse order, every
    section it has loaded or reset before, then loads each section from its element
    or sets it to default when the element is missing. Subclasses override the
    private operations; callers use the public entries. Message thread.
*/
class Section
{
public:
    virtual ~Section() = default;

    /** Fills the caller's element; false means nothing to write, and the caller discards the element. */
    bool save(juce::XmlElement& element) { return doSave(element); }

    /** Replaces the content with the element's; false refuses the data and fails the whole document load. */
    bool load(const juce::XmlElement& element) { return doLoad(element); }

    /** Why the last load refused its element, for the log: empty when the section does not say. */
    virtual juce::String getRefusalReason() const { return {}; }

    /** Puts the section into the state of a new, empty document. */
    void setDefault() { doSetDefault(); }

    /** Releases the content ahead of a load or a reset; defaults need not be set. */
    void clear() { doClear(); }

private:
    virtual bool doSave(juce::XmlElement& element) = 0;
    virtual bool doLoad(const juce::XmlElement& element) = 0;
    virtual void doSetDefault() = 0;
    virtual void doClear() = 0;
};
