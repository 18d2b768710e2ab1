#pragma once

#include "values/attributes/PersistableAttribute.h"

#include <juce_core/juce_core.h>

#include <map>
#include <memory>

namespace transform
{

/**
    The options each transform was last used with, per sequencer: a map from
    a transform's name to the options element its panel produced, saved with
    the operator as one "Setting" element (attribute "Name", the options as
    its child) per entry in name order (by code point).

    Elements from a document are checked before they are kept: an options
    element deeper, wider or longer than any panel writes is dropped, and so
    is a name longer than any transform's. Message thread.
*/
class TransformSettings : public PersistableAttribute
{
public:
    /** The stored element, or null. */
    const juce::XmlElement* get(const juce::String& name) const;

    /**
        Stores a copy (replacing), or removes with null; notifies once when
        something changed. An equivalent element changes nothing.
    */
    void set(const juce::String& name, const juce::XmlElement* options);

    bool loadFromXml(const juce::XmlElement& element) override;
    void saveToXml(juce::XmlElement& element) const override;

    int size() const noexcept { return static_cast<int>(settings.size()); }

private:
    struct CodePointOrder
    {
        bool operator()(const juce::String& a, const juce::String& b) const { return a.compare(b) < 0; }
    };

    std::map<juce::String, std::unique_ptr<juce::XmlElement>, CodePointOrder> settings;
};

} // namespace transform
