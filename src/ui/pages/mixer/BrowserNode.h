#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

class PluginsBrowser;

/**
    An item of the plug-in browser's tree, 22 pixels high: a folder of one
    group or a plug-in. Items draw their selection, their content and their
    icon; a double click activates them. Message thread; the browser
    outlives its items.
*/
class BrowserNode : public juce::TreeViewItem
{
public:
    enum class Kind
    {
        folder = 0,
        plugin = 1
    };

    static constexpr int rowHeight = 22;

    BrowserNode(PluginsBrowser& browser, const juce::String& name, Kind kind);

    const juce::String& getName() const noexcept { return name; }
    Kind getKind() const noexcept { return kind; }
    /** Folders first, then by name ignoring case. */
    static bool comesBefore(const BrowserNode& a, const BrowserNode& b) noexcept;

    bool mightContainSubItems() override { return kind == Kind::folder; }
    int getItemHeight() const override { return rowHeight; }
    void paintItem(juce::Graphics& g, int width, int height) override;
    void itemDoubleClicked(const juce::MouseEvent&) override { activate(); }

    /** What a double click or Return does: nothing for a folder. */
    virtual void activate() {}
    virtual void paintContent(juce::Graphics& g, bool selected, int width, int height) = 0;

protected:
    PluginsBrowser& browser;

private:
    juce::String name;
    // The upper-cased name: its UTF-8 bytes order as compareIgnoreCase orders the names, without
    // converting each character at each comparison.
    juce::String sortKey;
    Kind kind;
};

/** A group of plug-ins, named after the group; its unique name is its name. */
class FolderNode : public BrowserNode
{
public:
    FolderNode(PluginsBrowser& browser, const juce::String& name);

    juce::String getUniqueName() const override { return getName(); }
    void paintContent(juce::Graphics& g, bool selected, int width, int height) override;
};

/**
    One known plug-in, named after it and told apart by its identifier
    string (its unique name and its drag description). A click on its star
    toggles it as a favourite; activating it adds it at the end of the first
    selected track's chain (the first track when none is selected; nothing
    without tracks).
*/
class PluginNode : public BrowserNode
{
public:
    PluginNode(PluginsBrowser& browser, const juce::PluginDescription& description,
               const juce::String& identifier);

    const juce::PluginDescription& getDescription() const noexcept { return description; }
    const juce::String& getIdentifier() const noexcept { return identifier; }
    /** "AU" for "AudioUnit", else the format's name. */
    juce::String getFormatLabel() const;
    /** The star's area within an item of that size. */
    static juce::Rectangle<int> starArea(int width, int height);

    juce::String getUniqueName() const override { return identifier; }
    /** The browser's index of the plug-in's type, valid for that generation of its type list. */
    int getTypeIndex(int generation) const noexcept { return generation == typeGeneration ? typeIndex : -1; }
    void setTypeIndex(int index, int generation) noexcept
    {
        typeIndex = index;
        typeGeneration = generation;
    }
    void itemClicked(const juce::MouseEvent& e) override;
    juce::var getDragSourceDescription() override { return identifier; }
    void paintContent(juce::Graphics& g, bool selected, int width, int height) override;
    void activate() override;

private:
    juce::PluginDescription description;
    juce::String identifier;
    int typeIndex = -1;
    int typeGeneration = -1;
};
