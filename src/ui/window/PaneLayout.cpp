#include "ui/window/PaneLayout.h"

#include "foundation/settings/Dictionary.h"

namespace ui
{
namespace
{
/** Larger than any window gets; a stored size beyond it is damage, not a wish. */
constexpr int largestPaneSize = 20000;
} // namespace

int readPaneSize(const Dictionary& group, const juce::String& key, int defaultValue, int minimum)
{
    const auto text = group.getText(key, {}).trim();
    const auto digits = text.startsWithChar('-') ? text.substring(1) : text;

    if (digits.isEmpty() || !digits.containsOnly("0123456789"))
        return juce::jmax(minimum, defaultValue);

    // Compared as text first: more digits than an int holds would wrap when parsed.
    if (text.startsWithChar('-'))
        return minimum;
    if (digits.length() > 9)
        return largestPaneSize;

    return juce::jlimit(minimum, largestPaneSize, digits.getIntValue());
}

} // namespace ui
