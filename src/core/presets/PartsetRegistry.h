#pragma once

#include "core/presets/PartsetDescriptor.h"

#include <map>
#include <memory>

/**
    The kinds of partial presets by id, and per kind name its factory bank and
    the factory partsets the user deleted (kept in the settings under
    "DeletedFactoryPartsets" and the kind name). Nothing registers a kind yet,
    so every lookup by id meets "Invalid partsetId". Message thread.
*/
class PartsetRegistry
{
public:
    static constexpr const char* invalidIdMessage = "Invalid partsetId";

    /** The settings are not owned and may be null. */
    explicit PartsetRegistry(juce::PropertySet* settings);
    ~PartsetRegistry();

    void add(int id, std::unique_ptr<PartsetDescriptor> descriptor,
             std::shared_ptr<juce::XmlElement> bank = {});

    /** Throws std::runtime_error(invalidIdMessage) when no kind has that id. */
    PartsetDescriptor& getDescriptor(int id) const;

    /** The kind n places after the smallest id; throws like getDescriptor. */
    PartsetDescriptor& getDescriptorAt(int n) const;

    std::shared_ptr<juce::XmlElement> findBank(const juce::String& kindName) const;
    juce::StringArray getDeletedList(const juce::String& kindName) const;
    void setDeletedList(const juce::String& kindName, const juce::StringArray& list);

    /** Writes every kind's deleted list to the settings, then forgets everything. */
    void flush();

private:
    struct Record
    {
        std::shared_ptr<juce::XmlElement> bank;
        juce::StringArray deleted;
    };

    juce::PropertySet* settings;
    std::map<int, std::unique_ptr<PartsetDescriptor>> kinds;
    std::map<juce::String, Record> records;

    JUCE_DECLARE_NON_COPYABLE(PartsetRegistry)
};
