#pragma once

#include "widgets/properties/TextProperty.h"

/**
    A text row, often wrapping over several lines, whose Return commits the
    text instead of breaking the line: for values that are one line of text
    however long they grow.
*/
class ReturnCommitsTextProperty : public TextProperty
{
public:
    using TextProperty::TextProperty;

private:
    void textEditorReturnKeyPressed(juce::TextEditor& editor) override;
};
