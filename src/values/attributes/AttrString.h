#pragma once

#include "values/attributes/PersistableAttribute.h"

/**
    A text setting, read and written on the message thread only (text that the
    audio thread reads lives in RtStringAttr). Saved as the element's text; an
    element without text loads as the empty text, not the default.
*/
class AttrString : public PersistableAttribute
{
public:
    using ValueType = juce::String;

    /** Value and default both equal the argument. */
    explicit AttrString(const juce::String& defaultValue = {});

    const juce::String& getValue() const noexcept { return value; }
    const juce::String& getDefault() const noexcept { return defaultValue; }

    /** Assigns and notifies only when the text differs (case-sensitive). */
    void setValue(const juce::String& newValue, Notification notification = Notification::send);

    /** Always true. */
    bool loadFromXml(const juce::XmlElement& element) override;

    /** An empty text still writes an empty text child. */
    void saveToXml(juce::XmlElement& element) const override;

private:
    juce::String value;
    const juce::String defaultValue;
};
