#pragma once

#include "widgets/lookandfeel/GenericNameDialog.h"

/*
    The checks of the names the preset tree's commands ask for. Each check
    answers the warning to show, or "" when the name may be used; validate
    shows the warning over the name dialog or confirms. Names arrive trimmed.
    Message thread.
*/

/** A new preset category: not empty, not held by the list (case ignored), a usable category name. */
class NewGroupNameValidator : public GenericNameDialog::Validator
{
public:
    explicit NewGroupNameValidator(juce::StringArray categories) : categories(std::move(categories)) {}
    juce::String check(const juce::String& name) const;
    void validate(juce::Component& dialog, const juce::String& name, ValidatorConfirmation&) override;

private:
    juce::StringArray categories;
};

/** A category's new name: its old name (exactly) passes at once; otherwise as a new category. */
class RenameGroupNameValidator : public GenericNameDialog::Validator
{
public:
    RenameGroupNameValidator(juce::String oldName, juce::StringArray categories)
        : oldName(std::move(oldName)), categories(std::move(categories))
    {
    }
    juce::String check(const juce::String& name) const;
    void validate(juce::Component& dialog, const juce::String& name, ValidatorConfirmation&) override;

private:
    juce::String oldName;
    juce::StringArray categories;
};

/** A folder's new name: its old name (exactly) passes at once; otherwise a plain folder name not yet taken
    in the parent folder. */
class RenameFolderNameValidator : public GenericNameDialog::Validator
{
public:
    RenameFolderNameValidator(juce::String oldName, juce::String parentPath)
        : oldName(std::move(oldName)), parentPath(std::move(parentPath))
    {
    }
    juce::String check(const juce::String& name) const;
    void validate(juce::Component& dialog, const juce::String& name, ValidatorConfirmation&) override;

private:
    juce::String oldName;
    juce::String parentPath;
};
