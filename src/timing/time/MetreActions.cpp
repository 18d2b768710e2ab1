/*
 * Builds undoable edits of a Metre's signature and tempo maps. Two action templates, one that sets
 * and one that removes, work on either map through an access struct that supplies the matching
 * getter, setter and eraser. The old entry is read when the action is constructed, not when it is
 * performed, so an action has to be created while the bar still holds the state that undo should
 * bring back.
 */
#include "timing/time/MetreActions.h"

#include <optional>

namespace metre
{
namespace
{

template <typename Map>
std::optional<typename Map::mapped_type> entryAt(const Map& map, int bar)
{
    // Returns a copy, so the caller's value outlives later changes to the map. An empty result
    // tells a bar without an entry from one that holds a value.
    const auto found = map.find(bar);
    if (found == map.end())
        return std::nullopt;

    return found->second;
}

// One action shape serves both maps: Access names the Metre's getter, setter and eraser for a map.
struct SignatureAccess
{
    using Value = TimeSignature;
    static std::optional<Value> get(const Metre& m, int bar) { return entryAt(m.getTimeSignatures(), bar); }
    static void write(Metre& m, int bar, const Value& v) { m.setTimeSignature(bar, v); }
    static void erase(Metre& m, int bar) { m.removeTimeSignature(bar); }
};

struct TempoAccess
{
    using Value = double;
    static std::optional<Value> get(const Metre& m, int bar) { return entryAt(m.getTempos(), bar); }
    static void write(Metre& m, int bar, const Value& v) { m.setTempo(bar, v); }
    static void erase(Metre& m, int bar) { m.removeTempo(bar); }
};

template <typename Access>
class SetAction : public AbstractAction
{
public:
    SetAction(Metre& m, int b, const typename Access::Value& v)
        : metre(&m), bar(b), previous(Access::get(m, b)), value(v)
    {
    }

    bool perform() override
    {
        Access::write(*metre, bar, value);
        return true;
    }

    bool undo() override
    {
        // A bar without an entry must end up without one again, not with a neighbour's value. If
        // bar 4 had no tempo and 90 was set, undo erases bar 4, and the earlier tempo applies
        // there once more.
        if (previous)
            Access::write(*metre, bar, *previous);
        else
            Access::erase(*metre, bar);

        return true;
    }

private:
    Metre* metre;
    int bar;
    std::optional<typename Access::Value> previous;
    typename Access::Value value;
};

template <typename Access>
class RemoveAction : public AbstractAction
{
public:
    // The entry has to be copied here, since perform erases it from the map and undo has no other
    // source for it.
    RemoveAction(Metre& m, int b) : metre(&m), bar(b), previous(Access::get(m, b)) {}

    bool perform() override
    {
        Access::erase(*metre, bar);
        return true;
    }

    bool undo() override
    {
        // A bar that held nothing stays empty, but listeners still hear of the step.
        if (previous)
            Access::write(*metre, bar, *previous);
        else
            metre->broadcast();

        return true;
    }

private:
    Metre* metre;
    int bar;
    std::optional<typename Access::Value> previous;
};

} // namespace

std::shared_ptr<AbstractAction> makeSetTimeSigAction(Metre& metre, int bar, const TimeSignature& signature)
{
    return std::make_shared<SetAction<SignatureAccess>>(metre, bar, signature);
}

std::shared_ptr<AbstractAction> makeRemoveTimeSigAction(Metre& metre, int bar)
{
    return std::make_shared<RemoveAction<SignatureAccess>>(metre, bar);
}

std::shared_ptr<AbstractAction> makeSetTempoAction(Metre& metre, int bar, const double& bpm)
{
    return std::make_shared<SetAction<TempoAccess>>(metre, bar, bpm);
}

std::shared_ptr<AbstractAction> makeRemoveTempoAction(Metre& metre, int bar)
{
    return std::make_shared<RemoveAction<TempoAccess>>(metre, bar);
}

} // namespace metre
