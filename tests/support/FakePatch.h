/*
 * Keeps operators and cables in memory so that code working through PatchLookup can be tested
 * without a real patch. A test sets the state up with create, add and connect, and each lookup
 * then reads it afresh. Operators and cables are independent: a cable's ends need not exist, and
 * removing an operator leaves its cables in place until disconnectAll.
 */
#pragma once

#include "values/attributes/AttributeOwner.h"
#include "values/attributes/PatchLookup.h"
#include "values/attributes/PersistableAttribute.h"

#include <map>
#include <memory>
#include <tuple>
#include <vector>

/** An operator as accessors see it: attributes by name, plus the argument inlets it has. */
class FakeOperator : public AttributeOwner
{
public:
    explicit FakeOperator(int typeId = 1) : typeId(typeId) {}

    /* The operator owns the attribute, and the reference stays valid while other names are added
       because the map holds pointers. Adding the same name again destroys the earlier attribute
       and leaves its reference dangling. */
    template <typename A, typename... Args>
    A& add(const juce::String& name, Args&&... args)
    {
        auto attribute = std::make_unique<A>(std::forward<Args>(args)...);
        /* Taken before the move below, which leaves the local pointer null. */
        auto& result = *attribute;
        attributes[name] = std::move(attribute);
        return result;
    }

    PersistableAttribute* findPersistable(const juce::String& name) const override
    {
        auto found = attributes.find(name);
        return found == attributes.end() ? nullptr : found->second.get();
    }

    int typeId;
    std::map<int, juce::String> argumentsByInlet;

private:
    std::map<juce::String, std::unique_ptr<PersistableAttribute>> attributes;
};

/** A patch of fake operators by id and cables between them; operators can be removed and re-created. */
class FakePatch : public PatchLookup
{
public:
    /* Reusing an id destroys the operator that had it along with its attributes, so pointers found
       earlier must be looked up again. */
    FakeOperator& create(int id, int typeId = 1)
    {
        auto& slot = operators[id];
        slot = std::make_unique<FakeOperator>(typeId);
        return *slot;
    }

    void remove(int id) { operators.erase(id); }

    void connect(int source, int outlet, int destination, int inlet)
    {
        cables.push_back({source, outlet, destination, inlet});
    }

    void disconnectAll() { cables.clear(); }

    AttributeOwner* findAttributeOwner(int id) const override
    {
        auto found = operators.find(id);
        return found == operators.end() ? nullptr : found->second.get();
    }

    /* Matches on the source operator alone, whatever the outlet, in the order of the connect
       calls; a cable connected twice is listed twice. */
    std::vector<PinEnd> getCableDestinations(int source) const override
    {
        std::vector<PinEnd> ends;
        for (auto& c : cables)
            if (c.source == source)
                ends.push_back({c.destination, c.inlet});
        return ends;
    }

    bool hasCableInto(int id, int inlet) const override
    {
        for (auto& c : cables)
            if (c.destination == id && c.inlet == inlet)
                return true;
        return false;
    }

    bool hasCableFrom(int id, int outlet) const override
    {
        for (auto& c : cables)
            if (c.source == id && c.outlet == outlet)
                return true;
        return false;
    }

    /* Gives nullopt both for an unknown operator and for an inlet with no entry in
       argumentsByInlet. */
    std::optional<juce::String> findArgumentName(int id, int inlet) const override
    {
        auto found = operators.find(id);
        if (found == operators.end())
            return std::nullopt;
        auto argument = found->second->argumentsByInlet.find(inlet);
        if (argument == found->second->argumentsByInlet.end())
            return std::nullopt;
        return argument->second;
    }

    /* An id without an operator gives 0, which differs from the default type of 1. */
    int getTypeId(int id) const override
    {
        auto found = operators.find(id);
        return found == operators.end() ? 0 : found->second->typeId;
    }

private:
    struct Cable
    {
        int source, outlet, destination, inlet;
    };

    std::map<int, std::unique_ptr<FakeOperator>> operators;
    std::vector<Cable> cables;
};
