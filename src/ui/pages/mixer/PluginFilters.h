#pragma once

#include "foundation/notification/Broadcaster.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <set>

class Dictionary;

/**
    What the plug-in browser shows and how it groups it: hidden formats,
    types (0 instruments, 1 effects) and classes (0 favourites, 1 the
    others), one creator or all, the search text, the grouping and whether
    the filter panel shows its options, and the favourite plug-ins.

    Whoever changes a field broadcasts the filters; the browser rebuilds its
    tree then. The settings group is read at construction and written back
    at destruction (the search text is never stored). Stored favourites are
    read linearly and bounded: at most maxFavourites keys of at most
    maxFavouriteLength characters, longer keys being dropped. Message thread.
*/
class PluginFilters : public Broadcaster
{
public:
    enum Grouping
    {
        byFormat = 0,
        byType = 1,
        byCreator = 2,
        byFavourite = 3
    };

    static constexpr int maxFavourites = 4096;
    static constexpr int maxFavouriteLength = 1024;

    /** Reads every stored key of the group, which must outlive the filters. */
    explicit PluginFilters(Dictionary& settingsGroup);
    /** Writes every stored key back. */
    ~PluginFilters() override;

    /** The favourite key of a plug-in: name, "-", manufacturer, "-", format name. */
    static juce::String favouriteKey(const juce::PluginDescription& description);
    /** The stored form of "favourites" read back: the keys between each entry's first and last quote. */
    static std::set<juce::String> parseFavourites(const juce::String& stored);

    bool isFavourite(const juce::PluginDescription& description) const;
    /** Whether the browser shows the plug-in, by format, type, creator, class and search text in that order.
     */
    bool passes(const juce::PluginDescription& description) const;
    /** Adds the key when absent (not when the favourites are full), removes it when present; broadcasts. */
    void toggleFavourite(const juce::String& key);

    /** Writes the stored keys now (the destructor does the same). */
    void write() const;

    Dictionary& settings;
    bool showOptions = true;
    int groupBy = byFormat;
    std::set<juce::String> hiddenFormats;
    std::set<int> hiddenTypes;
    juce::String searchText;
    juce::String creator;
    std::set<juce::String> favourites;
    std::set<int> hiddenClasses;

    JUCE_DECLARE_NON_COPYABLE(PluginFilters)
};
