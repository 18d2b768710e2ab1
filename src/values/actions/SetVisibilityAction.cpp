#include "values/actions/SetVisibilityAction.h"

SetVisibilityAction::SetVisibilityAction(std::shared_ptr<const Accessor<OptionalPinCategories>> a,
                                         const juce::String& c, bool e)
    : accessor(std::move(a)), category(c), enabled(e), previous(!e)
{
}

bool SetVisibilityAction::perform()
{
    auto* categories = accessor->get();

    // Remember the flag as it is now, so that undo puts back what the user saw
    // even when the category already had the flag this action sets.
    if (auto* found = categories->findCategory(category))
    {
        previous = found->isEnabled();
        categories->setCategoryEnabled(category, enabled);
    }

    return true;
}

bool SetVisibilityAction::undo()
{
    auto* categories = accessor->get();

    if (categories->findCategory(category) != nullptr)
        categories->setCategoryEnabled(category, previous);

    return true;
}

std::shared_ptr<SetVisibilityAction>
makeSetVisibilityAction(std::shared_ptr<const Accessor<OptionalPinCategories>> accessor,
                        const juce::String& category, bool enabled)
{
    return std::make_shared<SetVisibilityAction>(std::move(accessor), category, enabled);
}
