/*
 * Finds which kind of tagged path it was given, reads the matching source, and returns a separate
 * element that the caller owns. Bank entries go through copyEntry, which counts from 1, so a bank
 * path ending in "/3" names the third. readPreset and copyEntry do not check the content;
 * readCheckedPreset, readPartset and restoreHostState run checkPreset before handing an element
 * out. restoreHostState also replaces the bank that later bank-check paths read from.
 */
#include "core/presets/PresetReader.h"

#include "core/presets/FactoryPresets.h"
#include "core/document/HostState.h"
#include "foundation/files/FileSystem.h"
#include "foundation/files/Locations.h"
#include "foundation/files/PresetFileReaders.h"

#include <stdexcept>

namespace
{
juce::String beforeLastSlash(const juce::String& path)
{
    const auto slash = path.lastIndexOfChar('/');
    return slash < 0 ? path : path.substring(0, slash);
}

bool lastSegmentIsNumber(const juce::String& path)
{
    // Without a slash the whole path is tested; a trailing slash leaves empty text, which is no
    // number.
    const auto last = path.fromLastOccurrenceOf("/", false, false);
    return last.isNotEmpty() && last.containsOnly("0123456789");
}
} // namespace

PresetReader::PresetReader(const filesystem::FileSystem& files, FactoryPresets& factory)
    : fileSystem(files), factoryPresets(factory)
{
}

int PresetReader::getEntryNumber(const juce::String& path)
{
    if (!lastSegmentIsNumber(path))
        return 0;

    // Nine digits stay inside int; a longer number names no entry of any bank.
    const auto digits = path.fromLastOccurrenceOf("/", false, false).trimCharactersAtStart("0");
    // "/007" gives 7, while "/000" trims to nothing and gives 0, which copyEntry refuses.
    return digits.length() > 9 ? 0 : digits.getIntValue();
}

std::unique_ptr<juce::XmlElement> PresetReader::copyEntry(const juce::XmlElement* container, int n)
{
    if (container == nullptr || !(container->hasTagName("Bank") || container->hasTagName("Partsets")) ||
        n < 1)
        return nullptr;

    int index = 0;
    // Text between the elements is not counted, so line breaks in the document do not move the
    // numbering.
    for (auto* child : container->getChildIterator())
        if (!child->isTextElement() && ++index == n)
            return std::make_unique<juce::XmlElement>(*child);

    return nullptr;
}

std::unique_ptr<juce::XmlElement> PresetReader::readXmlFile(const juce::String& location) const
{
    return filesystem::readPresetDocument(fileSystem.resolve(location), 0);
}

std::unique_ptr<juce::XmlElement> PresetReader::readPreset(const juce::String& path) const
{
    const auto n = getEntryNumber(path);

    if (filesystem::isUserPath(path))
        return readXmlFile(path);

    if (filesystem::isUserBankPath(path))
    {
        // The bank lives only in this block; copyEntry returns a deep copy that outlives it.
        auto bank = readXmlFile(beforeLastSlash(path));
        return copyEntry(bank.get(), n);
    }

    if (filesystem::isBankCheckPath(path))
        return copyEntry(hostBank.get(), n);

    if (filesystem::isUserFxpPath(path))
        return filesystem::readFxpChunk(fileSystem.resolve(path));

    if (filesystem::isUserFxbPath(path))
    {
        // A number at the end is an entry, not part of the file name: "x.fxb/2" reads "x.fxb" and
        // copies its second entry, while "x.fxb" alone returns the whole bank.
        const auto file = lastSegmentIsNumber(path) ? beforeLastSlash(path) : path;
        auto bank = filesystem::readFxbChunk(fileSystem.resolve(file));
        return n == 0 ? std::move(bank) : copyEntry(bank.get(), n);
    }

    if (filesystem::isFactoryPath(path))
        return copyEntry(factoryPresets.getRoot(), n);

    return nullptr;
}

void PresetReader::checkPreset(const juce::XmlElement& element)
{
    if (!element.getStringAttribute("Application").equalsIgnoreCase("Tavrelion"))
        throw std::runtime_error(foreignMessage);

    if (element.getIntAttribute("Version", 0) > 1)
        throw std::runtime_error(newerMessage);
}

std::unique_ptr<juce::XmlElement> PresetReader::readCheckedPreset(const juce::String& path) const
{
    auto element = readPreset(path);
    if (element != nullptr)
        checkPreset(*element);
    return element;
}

std::unique_ptr<juce::XmlElement> PresetReader::restoreHostState(const void* data, size_t size)
{
    auto decoded = hoststate::decode(data, size);
    std::unique_ptr<juce::XmlElement> chosen;

    if (decoded != nullptr)
    {
        // Dropped only once the new state has decoded; data that does not decode leaves the former
        // bank in place.
        hostBank.reset();

        if (decoded->hasTagName("Bank"))
        {
            // Read before the move below, which leaves decoded null.
            const auto current = decoded->getIntAttribute("CurrentProgram", 0);
            // Kept even when the program chosen from it is then refused.
            hostBank = std::shared_ptr<const juce::XmlElement>(std::move(decoded));

            // Counted from 0 here, where bank paths count from 1.
            if (current >= 0 && current < std::numeric_limits<int>::max())
            {
                int index = 0;
                // The comparison comes before the increment: with "CurrentProgram" 1 the first
                // element compares as 0 and the second matches.
                for (auto* child : hostBank->getChildIterator())
                    if (!child->isTextElement() && index++ == current)
                    {
                        chosen = std::make_unique<juce::XmlElement>(*child);
                        break;
                    }
            }
        }
        else
        {
            chosen = std::move(decoded);
        }
    }

    // Covers three cases: data that did not decode, a program number outside the bank, and an
    // element of another kind.
    if (chosen == nullptr || !chosen->hasTagName("Program"))
        throw std::runtime_error(badStateMessage);

    checkPreset(*chosen);
    return chosen;
}

std::unique_ptr<juce::XmlElement> PresetReader::readPartset(const juce::XmlElement* factoryBank,
                                                            const juce::String& path) const
{
    std::unique_ptr<juce::XmlElement> element;

    if (filesystem::isPartsetPath(path))
        element = readXmlFile(path);
    else if (filesystem::isFactoryPartsetPath(path))
        element = copyEntry(factoryBank, getEntryNumber(path));

    if (element != nullptr)
        checkPreset(*element);
    return element;
}
