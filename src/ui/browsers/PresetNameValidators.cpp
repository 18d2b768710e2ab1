/*
 * Decides whether a typed category or folder name may be used, then confirms the dialog or shows
 * what is wrong. Each validate hands the answer of its own check to confirmOrWarn, where an empty
 * string stands for success. The checks change nothing and need no dialog, so they can be called
 * on their own.
 */
#include "ui/browsers/PresetNameValidators.h"

#include "ui/browsers/PresetBrowserSettings.h"

namespace
{
const juce::String categoryTaken = "A category with that name already exists. Please choose another name.";

void confirmOrWarn(const juce::String& problem, juce::Component& dialog, ValidatorConfirmation& confirmation)
{
    if (problem.isEmpty())
        confirmation.confirm();
    else
        showWarningMessage(problem, &dialog);
}

juce::String checkCategory(const juce::String& name, const juce::StringArray& categories,
                           const juce::String& emptyMessage)
{
    if (name.isEmpty())
        return emptyMessage;
    if (categories.contains(name, true))
        return categoryTaken;
    return presetbrowser::checkCategoryName(name);
}
} // namespace

juce::String NewGroupNameValidator::check(const juce::String& name) const
{
    return checkCategory(name, categories, "Please specify a name for this category.");
}

void NewGroupNameValidator::validate(juce::Component& dialog, const juce::String& name,
                                     ValidatorConfirmation& confirmation)
{
    confirmOrWarn(check(name), dialog, confirmation);
}

juce::String RenameGroupNameValidator::check(const juce::String& name) const
{
    // The list may still hold the old name, so this comes before the lookup. Keeping "Bass"
    // passes, but "bass" goes on to the lookup that ignores case and is refused while "Bass" is
    // listed.
    if (name == oldName)
        return {};
    return checkCategory(name, categories, "Please specify a new name for this category.");
}

void RenameGroupNameValidator::validate(juce::Component& dialog, const juce::String& name,
                                        ValidatorConfirmation& confirmation)
{
    confirmOrWarn(check(name), dialog, confirmation);
}

juce::String RenameFolderNameValidator::check(const juce::String& name) const
{
    if (name == oldName)
        return {};
    if (name.isEmpty())
        return "Please specify a new name for this folder.";
    // This runs before the path is built, so only a name it accepted is joined to the parent path.
    if (const auto problem = checkFolderName(name); problem.isNotEmpty())
        return problem;
    // exists() is also true for a plain file, which therefore blocks the name as well.
    if (juce::File(parentPath + "/" + name).exists())
        return "A folder with that name already exists. Please choose another name.";
    return {};
}

void RenameFolderNameValidator::validate(juce::Component& dialog, const juce::String& name,
                                         ValidatorConfirmation& confirmation)
{
    confirmOrWarn(check(name), dialog, confirmation);
}
