/*
 * Implements adding, editing and removing user scales as actions that hold by value what they need
 * to run in either direction. Edit and remove copy the old names and masks out of the library when
 * they are constructed, so they must be made while the library is in the state they will first be
 * performed on. Scales are addressed by index rather than by pointer, because undoing a removal
 * creates new Scale objects. The classes are local here and reached through the factories at the
 * end.
 */
#include "timing/scales/ScaleActions.h"

#include <map>
#include <utility>

namespace scale
{
namespace
{

bool isUserIndex(const Scales& library, int index)
{
    return index >= 0 && index < library.getNumUserScales();
}

class AddScaleAction : public AbstractAction
{
public:
    AddScaleAction(Scales& l, const juce::String& n, Mask m) : library(l), name(n), mask(m) {}

    bool perform() override
    {
        if (mask.none())
            return false;

        library.addUserScale(std::make_unique<Scale>(name, mask));
        library.broadcast();
        return true;
    }

    bool undo() override
    {
        // Relies on actions being undone in reverse order: later additions are gone by then, so
        // the last user scale is the one perform appended.
        if (library.getNumUserScales() == 0)
            return false;

        library.removeUserScale(library.getNumUserScales() - 1);
        library.broadcast();
        return true;
    }

private:
    Scales& library;
    juce::String name;
    Mask mask;
};

class EditScaleAction : public AbstractAction
{
public:
    EditScaleAction(Scales& l, int i, const juce::String& n, Mask m)
        : library(l), index(i), newName(n), newMask(m)
    {
        // getUserScale does not check its index, so the old values are copied only when it names a
        // scale.
        if (isUserIndex(library, index))
        {
            oldName = library.getUserScale(index)->getName();
            oldMask = library.getUserScale(index)->getMask();
        }
    }

    bool perform() override { return apply(newName, newMask); }
    bool undo() override { return apply(oldName, oldMask); }

private:
    bool apply(const juce::String& name, Mask mask)
    {
        if (!isUserIndex(library, index))
            return false;

        auto* scale = library.getUserScale(index);
        scale->setName(name);
        scale->setMask(mask);
        scale->broadcast();
        return true;
    }

    Scales& library;
    int index;
    juce::String oldName, newName;
    Mask oldMask{rootOnlyMask}, newMask;
};

class RemoveScalesAction : public AbstractAction
{
public:
    RemoveScalesAction(Scales& l, const std::set<int>& i) : library(l), indices(i)
    {
        for (auto index : indices)
            if (isUserIndex(library, index))
                removed.emplace(index, std::make_pair(library.getUserScale(index)->getName(),
                                                      library.getUserScale(index)->getMask()));
    }

    bool perform() override
    {
        // An index that named no user scale at construction has no entry in removed, so differing
        // sizes refuse the whole removal before anything has changed. The set is sorted, so its
        // last element is the highest index.
        if (removed.size() != indices.size() || !isUserIndex(library, *indices.rbegin()))
            return false;

        // Highest first, so that every index still names the scale it named when the action was made.
        for (auto it = indices.rbegin(); it != indices.rend(); ++it)
            library.removeUserScale(*it);

        library.broadcast();
        return true;
    }

    bool undo() override
    {
        // The map runs from the lowest index upwards, so each insertion finds the scales below it
        // already back in place. With 1 and 3 removed out of five, 1 goes in first, and only then
        // is 3 the old position again. An index equal to the current count is valid and appends.
        for (const auto& [index, scale] : removed)
        {
            if (index > library.getNumUserScales())
                return false;

            library.insertUserScale(std::make_unique<Scale>(scale.first, scale.second), index);
        }

        library.broadcast();
        return true;
    }

private:
    Scales& library;
    std::set<int> indices;
    std::map<int, std::pair<juce::String, Mask>> removed;
};

} // namespace

std::shared_ptr<AbstractAction> makeAddScaleAction(Scales& library, const juce::String& name, Mask mask)
{
    return std::make_shared<AddScaleAction>(library, name, mask);
}

std::shared_ptr<AbstractAction> makeEditScaleAction(Scales& library, int index, const juce::String& newName,
                                                    Mask newMask)
{
    return std::make_shared<EditScaleAction>(library, index, newName, newMask);
}

std::shared_ptr<AbstractAction> makeRemoveScalesAction(Scales& library, const std::set<int>& indices)
{
    return std::make_shared<RemoveScalesAction>(library, indices);
}

} // namespace scale
