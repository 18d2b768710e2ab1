/*
 * Captures in each action, when it is made, the values that perform and undo will need, so that
 * both can run repeatedly from those stored values. Adding and removing rebuild elements from the
 * stored values, while renaming and recolouring push either the old or the new value through one
 * shared apply step. Positions are plain indices, so they mean the same element only while the
 * history is undone and redone in order.
 */
#include "timing/pools/MidiPoolActions.h"

#include "timing/pools/MidiPool.h"

#include <vector>

namespace midi
{
namespace
{
class AddElementToPoolAction : public AbstractAction
{
public:
    AddElementToPoolAction(Pool& p, std::shared_ptr<const juce::MidiFile> f, const juce::String& n,
                           juce::Colour c, juce::Time t)
        : pool(p), file(std::move(f)), name(n), colour(c), time(t)
    {
    }

    bool perform() override
    {
        // A redo makes a new element object, so pointers to the earlier one do not find it in the
        // pool. The MIDI file itself is shared, not copied.
        pool.addElement(std::make_shared<PoolElement>(pool, name, colour, time, file));
        return true;
    }

    bool undo() override
    {
        // The history undoes in order, so what this action appended is last.
        if (pool.getNumElements() == 0)
            return false;

        pool.removeElement(pool.getElement(pool.getNumElements() - 1));
        return true;
    }

private:
    Pool& pool;
    std::shared_ptr<const juce::MidiFile> file;
    juce::String name;
    juce::Colour colour;
    juce::Time time;
};

class RemoveElementsFromPoolAction : public AbstractAction
{
public:
    // What is needed to rebuild one element. The index is its position before any element of the
    // batch was removed, and undo needs the records in ascending order of index.
    struct Removed
    {
        int index;
        std::shared_ptr<const juce::MidiFile> file;
        juce::String name;
        juce::Colour colour;
        juce::Time time;
    };

    RemoveElementsFromPoolAction(Pool& p, std::vector<Removed> r) : pool(p), removed(std::move(r)) {}

    bool perform() override
    {
        // All indices are checked before the first removal, so a bad one leaves the pool
        // untouched.
        for (auto& record : removed)
            if (!pool.isValidIndex(record.index))
                return false;

        // Indices are turned into pointers first because each removal shifts the later ones.
        // Removing 1 and 2 from A B C D by index would take B, then D instead of C.
        std::vector<const PoolElement*> doomed;

        for (auto& record : removed)
            doomed.push_back(pool.getElement(record.index));

        for (auto* element : doomed)
            pool.removeElement(element);

        return true;
    }

    bool undo() override
    {
        // Ascending order makes each stored index correct again on insertion. With A D left, B
        // goes in at 1 and C at 2, giving A B C D; the reverse order would give A B D C.
        for (auto& record : removed)
            pool.insertElement(
                std::make_shared<PoolElement>(pool, record.name, record.colour, record.time, record.file),
                record.index);

        return true;
    }

private:
    Pool& pool;
    std::vector<Removed> removed;
};

class RenameElementsAction : public AbstractAction
{
public:
    RenameElementsAction(Pool& p, const juce::String& o, const juce::String& n, int i)
        : pool(p), oldName(o), newName(n), index(i)
    {
    }

    bool perform() override { return apply(newName); }
    bool undo() override { return apply(oldName); }

private:
    bool apply(const juce::String& name)
    {
        if (!pool.isValidIndex(index))
            return false;

        pool.getElement(index)->setName(name);
        // Sent even when the name was already equal, a case in which setName itself stays silent.
        pool.broadcast();
        return true;
    }

    Pool& pool;
    juce::String oldName;
    juce::String newName;
    int index;
};

class ColourElementsAction : public AbstractAction
{
public:
    ColourElementsAction(Pool& p, juce::Colour o, juce::Colour n, int i)
        : pool(p), oldColour(o), newColour(n), index(i)
    {
    }

    bool perform() override { return apply(newColour); }
    bool undo() override { return apply(oldColour); }

private:
    bool apply(juce::Colour colour)
    {
        if (!pool.isValidIndex(index))
            return false;

        pool.getElement(index)->setColour(colour);
        return true;
    }

    Pool& pool;
    juce::Colour oldColour;
    juce::Colour newColour;
    int index;
};
} // namespace

std::shared_ptr<AbstractAction> makeAddElementToPoolAction(Pool& pool, const juce::String& name,
                                                           juce::Colour colour, juce::Time time,
                                                           std::shared_ptr<const juce::MidiFile> file)
{
    return std::make_shared<AddElementToPoolAction>(pool, std::move(file), name, colour, time);
}

std::shared_ptr<AbstractAction> makeRemoveElementsFromPoolAction(Pool& pool, const std::set<int>& indices)
{
    std::vector<RemoveElementsFromPoolAction::Removed> removed;

    // The set iterates in ascending order without duplicates, which is the order undo relies on.
    for (auto index : indices)
    {
        jassert(pool.isValidIndex(index));

        if (!pool.isValidIndex(index))
            continue;

        auto* element = pool.getElement(index);
        removed.push_back({index, element->getMidiFile(), element->getName(), element->getColour(),
                           element->getModificationTime()});
    }

    return std::make_shared<RemoveElementsFromPoolAction>(pool, std::move(removed));
}

std::shared_ptr<AbstractAction> makeRenameElementsAction(Pool& pool, const juce::String& newName, int index)
{
    const auto oldName = pool.isValidIndex(index) ? pool.getElement(index)->getName() : juce::String();
    return std::make_shared<RenameElementsAction>(pool, oldName, newName, index);
}

// The old colour comes from the caller and is not read from the pool, so undo restores that colour
// whatever the element shows when the action is made.
std::shared_ptr<AbstractAction> makeColourElementsAction(Pool& pool, juce::Colour oldColour,
                                                         juce::Colour newColour, int index)
{
    return std::make_shared<ColourElementsAction>(pool, oldColour, newColour, index);
}
} // namespace midi
