#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

/**
    JUCE's XML form of a properties file ("PROPERTIES" holding one "VALUE"
    per key, with the value in "val" or, when it is an XML document, as the
    child element), read and written without JUCE's own loader: that one hands
    the file, and every value when saving, to an XML parser that trusts its
    input. Here the file and each value pass xml::parseOutsideDocument's check
    first. Any thread; the caller serialises access to one file.
*/
namespace settings
{
/** Sets the file's keys and values into `values` (others are left as they
    are). False, reading nothing, when the file is missing, cannot be read or
    is not such a document.
*/
bool readPropertiesFile(const juce::File& file, juce::StringPairArray& values);

/** Replaces the file with the values (through a temporary file in the same
    folder); false when it could not be written.
*/
bool writePropertiesFile(const juce::File& file, const juce::StringPairArray& values);

/** The key's value as XML; null when missing or not an acceptable document.
    In place of juce::PropertySet::getXmlValue, whose parser trusts the text.
*/
std::unique_ptr<juce::XmlElement> getXmlValue(const juce::PropertySet& settings, juce::StringRef key);

} // namespace settings
