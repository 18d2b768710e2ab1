#pragma once

#include "foundation/files/URLs.h"
#include "foundation/notification/Broadcaster.h"
#include "library/PresetEntry.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

class FactoryPresets;

namespace filesystem
{
class FileSystem;
}

namespace presetfinder
{

/**
    The presets the preset manager shows. The search appends to it in batches
    and broadcasts after every change it makes. Message thread (the search
    appends while holding the message-manager lock).
*/
class Presets : public Broadcaster
{
public:
    int size() const noexcept { return (int)entries.size(); }
    const PresetEntry& getPreset(int index) const { return entries[(size_t)index]; }
    PresetEntry& getPreset(int index) { return entries[(size_t)index]; }
    /** Erases the entry; later ones move down. */
    void remove(int index) { entries.erase(entries.begin() + index); }

    void append(std::vector<PresetEntry> batch);
    void clear() noexcept { entries.clear(); }

private:
    std::vector<PresetEntry> entries;
};

/** Receives found presets in batches. */
class Callback
{
public:
    virtual ~Callback() = default;
    virtual void add(std::vector<PresetEntry> batch) = 0;
};

/**
    Appends each batch to the list under the message-manager lock, taken in
    the form that gives up when the thread is asked to stop: a batch of a
    cancelled search is dropped, never added late. Search thread.
*/
class AddToPresetsCallback : public Callback
{
public:
    AddToPresetsCallback(Presets& presets, juce::Thread& thread) : presets(presets), thread(thread) {}
    void add(std::vector<PresetEntry> batch) override;

private:
    Presets& presets;
    juce::Thread& thread;
};

/** What a search lets through. */
enum class FilterKind
{
    none = 0,
    keywords = 1,
    pathList = 2
};

/**
    With keywords every one must occur (case ignored) in the path cut before
    its last ".", the name, the tags or the author; with a path list the path
    must be in it (case ignored). No keywords let everything through.
*/
bool matchesFilter(FilterKind kind, const juce::StringArray& keywords, const URLs& paths,
                   const PresetEntry& entry);

/** The keywords of a search text: "," is a blank, double quotes keep words together, empty ones dropped. */
juce::StringArray splitKeywords(const juce::String& text);

/**
    Builds the preset manager's lists on the thread "preset-search-thread":
    the factory bank, the host's bank and the user's library, filtered, in
    batches of 10 appended to the Presets list.

    Each request stops the running search, empties the list (one broadcast)
    and starts again. Requests and destruction run on the message thread; the
    list and the host bank are the only things the thread shares with it.
*/
class FindPresets : private juce::Thread
{
public:
    static constexpr int batchSize = 10;

    /** The settings may be null (no deleted factory presets then). All are borrowed. */
    FindPresets(Presets& presets, const juce::PropertySet* settings, FactoryPresets& factoryPresets,
                const filesystem::FileSystem& fileSystem);
    ~FindPresets() override;

    /** Factory, host bank and library, filtered by the text's keywords (kind 1) or not at all (kind 0). */
    void search(FilterKind filter, const juce::String& text,
                std::shared_ptr<const juce::XmlElement> hostBank);
    /** One folder of the library ("[User]" or below it), not its subfolders, unfiltered. */
    void searchFolder(const juce::String& taggedFolder);
    void listFactoryPresets();
    /** Factory, host bank and library, keeping only the listed paths and visiting only folders they lie in.
     */
    void findPaths(const URLs& paths, std::shared_ptr<const juce::XmlElement> hostBank);
    void listHostBank(std::shared_ptr<const juce::XmlElement> hostBank);

    /** Stops the running search, waiting for it, then empties the list and broadcasts. */
    void stopAndClear();

    /** True while a search runs. */
    bool isSearching() const { return isThreadRunning(); }

private:
    enum class Mode
    {
        everything,
        folder,
        factory,
        paths,
        hostBank
    };

    class Batcher;

    void start(Mode mode, FilterKind filter, std::shared_ptr<const juce::XmlElement> hostBank);
    void run() override;
    void listBank(const juce::XmlElement& bank, const juce::String& tag, int kind, const URLs* deleted,
                  Batcher& batcher);
    void walk(const juce::String& taggedFolder, Batcher& batcher, std::vector<juce::File>& visited);

    Presets& presets;
    const juce::PropertySet* settings;
    FactoryPresets& factoryPresets;
    const filesystem::FileSystem& fileSystem;
    AddToPresetsCallback callback;

    Mode mode = Mode::everything;
    FilterKind filter = FilterKind::none;
    URLs paths;
    juce::StringArray keywords;
    juce::String folder;
    std::shared_ptr<const juce::XmlElement> hostBank;

    JUCE_DECLARE_NON_COPYABLE(FindPresets)
};

} // namespace presetfinder
