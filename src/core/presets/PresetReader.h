#pragma once

#include <juce_core/juce_core.h>

#include <memory>

class FactoryPresets;
namespace filesystem
{
class FileSystem;
}

/**
    Turns a tagged preset path into the element of one preset, checks that the
    element is a preset of this program, decodes the state a host hands back
    (keeping the host's bank) and reads partsets.

    Every file path comes from the library's file system, which refuses a
    location that would leave the library; an entry number is bounded by the
    bank it names. Readers give null for anything missing or malformed; only
    the checks throw (std::runtime_error with the user's text). Message thread.
*/
class PresetReader
{
public:
    static constexpr const char* foreignMessage =
        "Preset could not be loaded because it was not created for Tavrelion.";
    static constexpr const char* newerMessage =
        "Preset could not be loaded because it was created with a newer version of Tavrelion.";
    static constexpr const char* badStateMessage =
        "Tavrelion state could not be restored because it does not appear to contain valid preset data.";

    /** Neither is owned; both must outlive the reader. */
    PresetReader(const filesystem::FileSystem& fileSystem, FactoryPresets& factoryPresets);

    /** The element a tagged path names, unchecked; null when there is none. */
    std::unique_ptr<juce::XmlElement> readPreset(const juce::String& path) const;

    /** Throws when the element's "Application" is not this program's (any case)
        or its "Version" (missing: 0) is above 1.
    */
    static void checkPreset(const juce::XmlElement& element);

    /** readPreset, then checkPreset on what it read. */
    std::unique_ptr<juce::XmlElement> readCheckedPreset(const juce::String& path) const;

    /** The "Program" of a host state: the root itself, or, for a "Bank" root
        (then kept as the host's bank), its child at "CurrentProgram" counted
        from 0. Checked; throws badStateMessage for anything else. A state that
        decodes drops the bank kept before.
    */
    std::unique_ptr<juce::XmlElement> restoreHostState(const void* data, size_t size);

    /** A "[Part]" file, or entry N of the factory bank of a partset kind for
        "[FPrt]" (the bank may be null); checked; null for other paths.
    */
    std::unique_ptr<juce::XmlElement> readPartset(const juce::XmlElement* factoryBank,
                                                  const juce::String& path) const;

    std::shared_ptr<const juce::XmlElement> getHostBank() const { return hostBank; }

    /** The number after a path's last "/", 0 when that text is not a number. */
    static int getEntryNumber(const juce::String& path);

    /** A copy of entry n (from 1) of a "Bank" or "Partsets" element; null otherwise. */
    static std::unique_ptr<juce::XmlElement> copyEntry(const juce::XmlElement* container, int n);

private:
    std::unique_ptr<juce::XmlElement> readXmlFile(const juce::String& location) const;

    const filesystem::FileSystem& fileSystem;
    FactoryPresets& factoryPresets;
    std::shared_ptr<const juce::XmlElement> hostBank;

    JUCE_DECLARE_NON_COPYABLE(PresetReader)
};
