/*
 * Converts between a properties file and pairs of key and text. The file as a whole and each
 * single value go through the xml helpers, whose null result means the text is not taken as XML.
 * Saving tries each value as XML to choose its form, and loading goes by the form it finds, so no
 * type mark is stored.
 */
#include "foundation/settings/PropertiesXml.h"

#include "foundation/files/OutsideXml.h"

namespace settings
{
namespace
{
constexpr const char* fileTag = "PROPERTIES";
constexpr const char* valueTag = "VALUE";
constexpr const char* nameAttribute = "name";
constexpr const char* valueAttribute = "val";
} // namespace

bool readPropertiesFile(const juce::File& file, juce::StringPairArray& values)
{
    const auto document = xml::parseOutsideFile(file);

    if (document == nullptr || !document->hasTagName(fileTag))
        return false;

    for (auto* element : document->getChildWithTagNameIterator(valueTag))
    {
        const auto name = element->getStringAttribute(nameAttribute);

        // A child element becomes one line of text without a header, so an XML value may return
        // with other spacing than it was saved with. A name found twice keeps its last value.
        if (name.isNotEmpty())
            values.set(name, element->getFirstChildElement() != nullptr
                                 ? element->getFirstChildElement()->toString(
                                       juce::XmlElement::TextFormat().singleLine().withoutHeader())
                                 : element->getStringAttribute(valueAttribute));
    }

    return true;
}

bool writePropertiesFile(const juce::File& file, const juce::StringPairArray& values)
{
    juce::XmlElement document(fileTag);

    for (int i = 0; i < values.size(); ++i)
    {
        auto* element = document.createNewChildElement(valueTag);
        element->setAttribute(nameAttribute, values.getAllKeys()[i]);

        // For example, "3" is no XML document and lands in the attribute.
        if (auto child = xml::parseOutsideDocument(values.getAllValues()[i]))
            element->addChildElement(child.release());
        else
            element->setAttribute(valueAttribute, values.getAllValues()[i]);
    }

    return file.getParentDirectory().createDirectory().wasOk() && document.writeTo(file, {});
}

std::unique_ptr<juce::XmlElement> getXmlValue(const juce::PropertySet& settings, juce::StringRef key)
{
    return xml::parseOutsideDocument(settings.getValue(key));
}

} // namespace settings
