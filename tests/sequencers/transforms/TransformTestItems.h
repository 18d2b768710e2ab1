/*
 * Builds transform items from plain lists and strings, and turns them back into the same forms, so
 * a test can state input and expectation in one notation. Rows are filled step by step after their
 * storage is allocated at the size of the input. Reading back needs an item of the matching kind,
 * because a value row is given no grid and a grid no values.
 */
#pragma once

#include "sequencers/transforms/TransformItem.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

namespace transformtest
{

/** A value-row item over the given steps; storage kind 3 (doubles) unless told otherwise. */
inline transform::TransformItem rowItem(int rowKey, std::vector<double> steps, double defaultValue = 0.0,
                                        double minimum = 0.0, double maximum = 127.0, double interval = 1.0,
                                        int storageKind = 3)
{
    transform::TransformItem item;
    item.kind = transform::TransformItem::valueRow;
    item.rowKey = rowKey;
    item.minimum = minimum;
    item.maximum = maximum;
    item.interval = interval;
    item.defaultValue = defaultValue;
    // The storage is held by shared pointer, so a copied item still refers to the same steps. Use
    // a fresh item wherever a test needs untouched input.
    item.values = std::make_shared<StepValues>(storageKind, defaultValue, static_cast<int>(steps.size()));
    for (size_t i = 0; i < steps.size(); ++i)
        item.values->set(static_cast<int>(i), steps[i]);
    return item;
}

/** A grid item; each string is one sub-row, 'x' an on cell. */
inline transform::TransformItem gridItem(int rowKey, std::vector<std::string> subRows, bool pitchGrid = false)
{
    transform::TransformItem item;
    item.kind = transform::TransformItem::gridRow;
    item.rowKey = rowKey;
    item.pitchGrid = pitchGrid;
    // The first string sets the width for the whole grid, so no later string may be longer. An
    // empty list gives a grid without rows or steps.
    const int steps = subRows.empty() ? 0 : static_cast<int>(subRows.front().size());
    item.grid = std::make_shared<GridBits>(static_cast<int>(subRows.size()), steps);
    for (size_t r = 0; r < subRows.size(); ++r)
        for (size_t s = 0; s < subRows[r].size(); ++s)
            item.grid->set(static_cast<int>(r), static_cast<int>(s), subRows[r][s] == 'x');
    return item;
}

// Copies the steps out, so the result does not follow later changes to the item.
inline std::vector<double> stepsOf(const transform::TransformItem& item)
{
    std::vector<double> steps;
    for (int i = 0; i < item.values->getNumSteps(); ++i)
        steps.push_back(item.values->get(i));
    return steps;
}

// Uses the notation of the grid builder, so a grid made from 'x' and '.' reads back as the same
// strings.
inline std::vector<std::string> cellsOf(const transform::TransformItem& item)
{
    std::vector<std::string> rows;
    for (int r = 0; r < item.grid->getNumRows(); ++r)
    {
        std::string row;
        for (int s = 0; s < item.grid->getNumSteps(); ++s)
            row += item.grid->get(r, s) ? 'x' : '.';
        rows.push_back(row);
    }
    return rows;
}

/** An "Options" element with one child. */
inline std::unique_ptr<juce::XmlElement> optionsWith(const char* tag, const juce::String& text)
{
    auto options = std::make_unique<juce::XmlElement>("Options");
    // The text sits in a child element, as in <Options><Value>3</Value></Options>, not in an
    // attribute. The parent owns the child, and the caller owns the parent.
    options->createNewChildElement(tag)->addTextElement(text);
    return options;
}

} // namespace transformtest
