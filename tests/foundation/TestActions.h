#pragma once

#include "foundation/undo/MeldableAction.h"

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

/** A tiny model for action tests: named integers and a log of what ran. */
struct TestDocument
{
    std::map<std::string, int> values;
    std::vector<std::string> log;
};

enum class Outcome
{
    succeed,
    fail,
    throwError
};

/**
    Sets one named value. A failing or throwing step changes nothing. Melds with a
    later SetValue of the same key.
*/
class SetValue : public MeldableAction
{
public:
    SetValue(TestDocument& documentToUse, std::string keyToUse, int oldValueToUse, int newValueToUse)
        : document(documentToUse), key(std::move(keyToUse)), oldValue(oldValueToUse), newValue(newValueToUse)
    {
    }

    bool perform() override { return apply("perform", onPerform, newValue); }
    bool undo() override { return apply("undo", onUndo, oldValue); }

    bool canMeldWith(const MeldableAction* later) const override
    {
        auto* other = dynamic_cast<const SetValue*>(later);
        return other != nullptr && other->key == key;
    }

    void meldWith(const MeldableAction* later) override
    {
        newValue = dynamic_cast<const SetValue&>(*later).newValue;
    }

    Outcome onPerform = Outcome::succeed;
    Outcome onUndo = Outcome::succeed;

private:
    bool apply(const char* what, Outcome outcome, int value)
    {
        document.log.push_back(std::string(what) + " " + key);

        if (outcome == Outcome::throwError)
            throw std::runtime_error(std::string(what) + " " + key + " failed");

        if (outcome == Outcome::fail)
            return false;

        document.values[key] = value;
        return true;
    }

    TestDocument& document;
    std::string key;
    int oldValue;
    int newValue;
};

/** The same edit as an action that cannot meld. */
class PlainSetValue : public AbstractAction
{
public:
    PlainSetValue(TestDocument& document, std::string key, int oldValue, int newValue)
        : inner(document, std::move(key), oldValue, newValue)
    {
    }

    bool perform() override { return inner.perform(); }
    bool undo() override { return inner.undo(); }

    SetValue inner;
};
