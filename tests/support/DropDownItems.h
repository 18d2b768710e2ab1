#pragma once

#include "widgets/controls/DropDown.h"

#include <vector>

namespace testsupport
{

/**
    A drop-down's items in words, one entry an item: "-" for a separator,
    "Text[a,b]" for a sub-menu, "id Text" for a choice and "id Text (short)"
    when it has a short text for the closed box.
*/
inline juce::StringArray describeItems(const std::vector<DropDown::Item>& items)
{
    juce::StringArray texts;
    for (auto& item : items)
    {
        if (item.kind == DropDown::Item::separatorKind)
            texts.add("-");
        else if (item.kind == DropDown::Item::subMenuKind)
            texts.add(item.text + "[" + describeItems(item.subItems).joinIntoString(",") + "]");
        else
            texts.add(juce::String(item.id) + " " + item.text +
                      (item.shortText.isNotEmpty() ? " (" + item.shortText + ")" : juce::String()));
    }
    return texts;
}

} // namespace testsupport
