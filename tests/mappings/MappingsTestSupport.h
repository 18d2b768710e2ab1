#pragma once

#include "values/Attribute.h"
#include "values/AttributeOwner.h"
#include "values/PatchLookup.h"
#include "values/PersistableAttribute.h"

#include <juce_core/juce_core.h>

#include <map>
#include <memory>

namespace mappingstest
{

/** Counts notifications of the attribute it is added to. */
struct CountingNotifier : Attribute::Notifier
{
    explicit CountingNotifier(int& c) : count(c) {}
    void notify(Attribute&) override { ++count; }
    int& count;
};

/** An operator as accessors see it: its persistable attributes by name. */
class FakeOperator : public AttributeOwner
{
public:
    template <typename A, typename... Args>
    A& add(const juce::String& name, Args&&... args)
    {
        auto attribute = std::make_unique<A>(std::forward<Args>(args)...);
        auto& result = *attribute;
        attributes[name] = std::move(attribute);
        return result;
    }

    PersistableAttribute* findPersistable(const juce::String& name) const override
    {
        auto found = attributes.find(name);
        return found == attributes.end() ? nullptr : found->second.get();
    }

private:
    std::map<juce::String, std::unique_ptr<PersistableAttribute>> attributes;
};

/** Operators by id that a test deletes and re-creates, as undo does. */
class FakePatch : public PatchLookup
{
public:
    FakeOperator& create(int id) { return *(operators[id] = std::make_unique<FakeOperator>()); }
    void remove(int id) { operators.erase(id); }

    AttributeOwner* findAttributeOwner(int id) const override
    {
        auto found = operators.find(id);
        return found == operators.end() ? nullptr : found->second.get();
    }

    std::vector<PinEnd> getCableDestinations(int) const override { return {}; }
    bool hasCableInto(int, int) const override { return false; }
    bool hasCableFrom(int, int) const override { return false; }
    std::optional<juce::String> findArgumentName(int, int) const override { return std::nullopt; }
    int getTypeId(int id) const override { return operators.count(id) != 0 ? 1 : 0; }

private:
    std::map<int, std::unique_ptr<FakeOperator>> operators;
};

inline std::unique_ptr<juce::XmlElement> parse(const char* text)
{
    return juce::parseXML(juce::String(text));
}

} // namespace mappingstest
