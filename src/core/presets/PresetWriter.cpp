/*
 * Renders the whole element into memory first, then hands the finished bytes to one file
 * replacement through the stored opener, turning a false result into an exception.
 */
#include "core/presets/PresetWriter.h"

#include "foundation/files/XmlHelpers.h"

#include <stdexcept>

PresetWriter::PresetWriter(StreamOpener opener) : openStream(std::move(opener)) {}

void PresetWriter::write(const juce::XmlElement& element, const juce::File& file) const
{
    juce::MemoryOutputStream text;
    xml::writeDocument(element, text, juce::XmlElement::TextFormat().withoutHeader());

    if (!filesystem::replaceWhole(file, text.getData(), text.getDataSize(), openStream))
        throw std::runtime_error(cannotWriteMessage);
}
