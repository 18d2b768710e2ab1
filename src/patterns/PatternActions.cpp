/*
 * Changes a sequencer's patterns through undoable actions that hold an accessor and an index
 * rather than a pattern pointer. The factories capture states as XML up front; perform and undo
 * then both go through apply(), which adds, removes or keeps the pattern and finally reads the
 * chosen state into it. Clips cut by a removal wait in the action until the opposite add. Captured
 * states and chosen free indices describe the container at the time an action is made, so other
 * changes should not come between making and performing it.
 */
#include "patterns/PatternActions.h"

#include "foundation/undo/CompoundAction.h"

SetPatternAction::SetPatternAction(std::shared_ptr<Accessor<Patterns>> containerAccessor, int patternIndex,
                                   Mode actionMode, std::unique_ptr<juce::XmlElement> before,
                                   std::unique_ptr<juce::XmlElement> after)
    : container(std::move(containerAccessor)), index(patternIndex), mode(actionMode), stateBefore(std::move(before)),
      stateAfter(std::move(after))
{
}

bool SetPatternAction::perform()
{
    return apply(mode, stateAfter.get());
}

bool SetPatternAction::undo()
{
    // Add and remove swap; restore is its own reverse and differs only in the state it reads.
    const auto reverse = mode == Mode::add ? Mode::remove : mode == Mode::remove ? Mode::add : Mode::restore;
    return apply(reverse, stateBefore.get());
}

bool SetPatternAction::apply(Mode step, const juce::XmlElement* state)
{
    auto* patterns = container != nullptr ? container->get() : nullptr;
    if (patterns == nullptr)
        return false;

    switch (step)
    {
    case Mode::add:
        if (patterns->addPattern(index) == nullptr)
            return false;
        // Does nothing on a first add, since only a removal by this same action fills the clips.
        // It serves both undoing a remove and redoing an undone add.
        restoreClips(*patterns);
        break;
    case Mode::remove:
        if (!patterns->contains(index))
            return false;
        // The clips are fetched before removePattern(), which takes them out of the timeline. Each
        // removal replaces the list, so a redo keeps the clips present at that moment.
        removedClips = patterns->getArrangement().clipsOfPattern(index);
        patterns->removePattern(index);
        break;
    case Mode::restore:
        if (!patterns->contains(index))
            return false;
        break;
    }

    // A state of another kind is refused by the pattern and leaves it as it is.
    if (state != nullptr)
        if (auto* pattern = patterns->find(index))
            pattern->readAttributes(*state);

    return true;
}

void SetPatternAction::restoreClips(Patterns& patterns)
{
    if (removedClips.empty())
        return;

    auto& arrangement = patterns.getArrangement();
    for (const auto& clip : removedClips)
        arrangement.addClip(clip);

    // Emptied once handed back, so the same clips are not appended twice. The single broadcast
    // then covers them all.
    removedClips.clear();
    arrangement.broadcast();
}

//==============================================================================
PatternsBroadcastAction::PatternsBroadcastAction(std::shared_ptr<Accessor<Patterns>> containerAccessor,
                                                 std::shared_ptr<AbstractAction> innerAction)
    : container(std::move(containerAccessor)), inner(std::move(innerAction))
{
}

bool PatternsBroadcastAction::perform()
{
    // A missing inner action counts as a failure, so nothing is broadcast.
    return broadcastIf(inner != nullptr && inner->perform());
}

bool PatternsBroadcastAction::undo()
{
    return broadcastIf(inner != nullptr && inner->undo());
}

bool PatternsBroadcastAction::broadcastIf(bool succeeded)
{
    if (!succeeded)
        return false;

    if (auto* patterns = container != nullptr ? container->get() : nullptr)
        patterns->broadcast();

    return true;
}

//==============================================================================
std::unique_ptr<juce::XmlElement> makePatternState(const Patterns& patterns, int index)
{
    const auto* pattern = patterns.find(index);
    if (pattern == nullptr)
        return nullptr;

    // The tag does not matter to readAttributes(); the kind travels in the "Type" attribute
    // written below.
    auto state = std::make_unique<juce::XmlElement>("Pattern");
    pattern->writeAttributes(*state);
    return state;
}

namespace
{

std::unique_ptr<juce::XmlElement> copyOf(const juce::XmlElement* state)
{
    // A deep copy, so the action does not depend on the caller's element staying alive or
    // unchanged.
    return state != nullptr ? std::make_unique<juce::XmlElement>(*state) : nullptr;
}

std::unique_ptr<juce::XmlElement> currentState(const std::shared_ptr<Accessor<Patterns>>& container, int index)
{
    const auto* patterns = container != nullptr ? container->get() : nullptr;
    return patterns != nullptr ? makePatternState(*patterns, index) : nullptr;
}

} // namespace

std::unique_ptr<SetPatternAction> makeAddPatternAction(std::shared_ptr<Accessor<Patterns>> container, int index,
                                                       const juce::XmlElement* state)
{
    // An add has no state before it, so its undo removes the pattern and reads nothing.
    return std::make_unique<SetPatternAction>(std::move(container), index, SetPatternAction::Mode::add, nullptr,
                                              copyOf(state));
}

std::unique_ptr<SetPatternAction> makeRemovePatternAction(std::shared_ptr<Accessor<Patterns>> container, int index)
{
    // Needs the accessor, so it runs before the container is moved into the action.
    auto before = currentState(container, index);
    return std::make_unique<SetPatternAction>(std::move(container), index, SetPatternAction::Mode::remove,
                                              std::move(before), nullptr);
}

std::unique_ptr<SetPatternAction> makeSetPatternStateAction(std::shared_ptr<Accessor<Patterns>> container,
                                                            int index, const juce::XmlElement* state)
{
    // Read now rather than on perform, so undo returns to the state at the time of making.
    auto before = currentState(container, index);
    return std::make_unique<SetPatternAction>(std::move(container), index, SetPatternAction::Mode::restore,
                                              std::move(before), copyOf(state));
}

std::unique_ptr<PatternsBroadcastAction> makePatternsBroadcastAction(std::shared_ptr<Accessor<Patterns>> container,
                                                                     std::shared_ptr<AbstractAction> inner)
{
    return std::make_unique<PatternsBroadcastAction>(std::move(container), std::move(inner));
}

std::unique_ptr<PatternsBroadcastAction> makeDuplicatePatternsAction(std::shared_ptr<Accessor<Patterns>> container,
                                                                     const std::set<int>& sources,
                                                                     std::map<int, int>& newIndices)
{
    const auto* patterns = container != nullptr ? container->get() : nullptr;
    if (patterns == nullptr)
        return nullptr;

    auto compound = std::make_shared<CompoundAction>();
    int candidate = 0;

    for (const auto source : sources)
    {
        auto state = makePatternState(*patterns, source);
        if (state == nullptr)
            continue;

        // The container gains nothing until the action is performed, so contains() cannot see
        // indices already handed out here; stepping past each one keeps them apart. With patterns
        // {0, 2}, source 0 gets 1, then source 2 tries 2, finds it in use and gets 3.
        while (patterns->contains(candidate))
            ++candidate;

        // The candidate only grows, so past the limit no later source can fit either.
        if (candidate > Patterns::maxPatternIndex)
            break;

        newIndices[source] = candidate;
        // The container is copied, not moved, because later rounds and the final wrapper still
        // need it.
        compound->add(makeAddPatternAction(container, candidate, state.get()));
        ++candidate;
    }

    return makePatternsBroadcastAction(std::move(container), std::move(compound));
}
