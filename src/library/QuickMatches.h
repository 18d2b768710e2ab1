#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace library
{

class LibFragment;

/**
    The quick-add list for a search text: the candidates whose name contains
    the text (letter case ignored; every candidate for an empty text), the
    built-in items before the user's fragments, then whole-name matches,
    matches of a whole word and the rest, each group by lower-case name.
*/
std::vector<const LibFragment*> findQuickMatches(const std::vector<const LibFragment*>& candidates,
                                                 const juce::String& text);

} // namespace library
