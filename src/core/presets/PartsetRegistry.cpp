/*
 * Keeps partset kinds by id and their banks and deleted lists by kind name, so ids whose
 * descriptors share a name share one record. Deleted lists are loaded from the settings when a
 * kind is added, edited in memory, and written back by flush, which the destructor also calls.
 */
#include "core/presets/PartsetRegistry.h"

#include "foundation/settings/Settings.h"

#include <set>
#include <stdexcept>

PartsetRegistry::PartsetRegistry(juce::PropertySet* settingsToWrite) : settings(settingsToWrite) {}

PartsetRegistry::~PartsetRegistry()
{
    flush();
}

void PartsetRegistry::add(int id, std::unique_ptr<PartsetDescriptor> descriptor,
                          std::shared_ptr<juce::XmlElement> bank)
{
    // The name is read here, before the descriptor is moved away at the end; adding a second kind
    // of the same name replaces the bank and reloads the list.
    auto& record = records[descriptor->getName()];
    record.bank = std::move(bank);
    record.deleted = settings::getDeletedFactoryPartsets(settings, descriptor->getName());
    kinds[id] = std::move(descriptor);
}

PartsetDescriptor& PartsetRegistry::getDescriptor(int id) const
{
    auto it = kinds.find(id);
    if (it == kinds.end())
        throw std::runtime_error(invalidIdMessage);
    return *it->second;
}

PartsetDescriptor& PartsetRegistry::getDescriptorAt(int n) const
{
    if (n < 0 || n >= (int)kinds.size())
        throw std::runtime_error(invalidIdMessage);
    // Ids 3, 7 and 9 with n = 1 give the kind with id 7.
    return *std::next(kinds.begin(), n)->second;
}

std::shared_ptr<juce::XmlElement> PartsetRegistry::findBank(const juce::String& kindName) const
{
    auto it = records.find(kindName);
    return it == records.end() ? nullptr : it->second.bank;
}

juce::StringArray PartsetRegistry::getDeletedList(const juce::String& kindName) const
{
    auto it = records.find(kindName);
    return it == records.end() ? juce::StringArray() : it->second.deleted;
}

void PartsetRegistry::setDeletedList(const juce::String& kindName, const juce::StringArray& list)
{
    records[kindName].deleted = list;
}

void PartsetRegistry::flush()
{
    std::set<juce::String> written;
    for (auto& [id, descriptor] : kinds)
    {
        const auto name = descriptor->getName();
        // Insertion fails for a name already seen, so a shared list is written once.
        if (written.insert(name).second)
            settings::setDeletedFactoryPartsets(settings, name, getDeletedList(name));
    }
    // With no kinds left, a second flush writes nothing.
    kinds.clear();
    records.clear();
}
