/*
 * Fills the preset list from a background thread. Each public request stops the old search, clears
 * the list, sets the search fields and starts the thread, whose run() picks the sources by mode.
 * What the sources find goes through the Batcher, which filters it and passes groups to
 * AddToPresetsCallback, and that appends them under the message-manager lock. The search fields
 * have no lock of their own: they are written only while the thread is stopped.
 */
#include "library/FindPresets.h"

#include "core/presets/FactoryPresets.h"
#include "foundation/files/FileSystem.h"
#include "foundation/settings/Settings.h"
#include "library/FolderPresets.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace presetfinder
{

void Presets::append(std::vector<PresetEntry> batch)
{
    entries.insert(entries.end(), std::make_move_iterator(batch.begin()),
                   std::make_move_iterator(batch.end()));
}

void AddToPresetsCallback::add(std::vector<PresetEntry> batch)
{
    // Gives up when the thread is asked to stop, so a cancelled search never waits for the message thread.
    const juce::MessageManagerLock lock(&thread);
    if (!lock.lockWasGained())
        return;

    presets.append(std::move(batch));
    // Still under the lock, so listeners are told while the message thread cannot touch the list.
    presets.broadcast();
}

bool matchesFilter(FilterKind kind, const juce::StringArray& keywords, const URLs& paths,
                   const PresetEntry& entry)
{
    if (kind == FilterKind::pathList)
        return paths.contains(entry.path);

    if (kind != FilterKind::keywords)
        return true;

    // Cutting the extension keeps a keyword such as "fxp" from matching each file of that type. A
    // path without a dot, such as "[Fact]/12", is searched whole.
    const auto dot = entry.path.lastIndexOfChar('.');
    const auto base = dot >= 0 ? entry.path.substring(0, dot) : entry.path;

    // Each keyword may match in a different field: "bass" in the name and "warm" in the tags
    // together let an entry through.
    for (const auto& keyword : keywords)
        if (!base.containsIgnoreCase(keyword) && !entry.name.containsIgnoreCase(keyword) &&
            !entry.tags.containsIgnoreCase(keyword) && !entry.author.containsIgnoreCase(keyword))
            return false;

    return true;
}

juce::StringArray splitKeywords(const juce::String& text)
{
    juce::StringArray keywords;

    // Commas turn into blanks before the split, even inside quotes. The text bass,"warm pad" gives
    // the two keywords bass and warm pad, the quotes being taken off below.
    for (auto token : juce::StringArray::fromTokens(text.replaceCharacter(',', ' '), " \t\r\n", "\""))
    {
        token = token.unquoted().trim();
        if (token.isNotEmpty())
            keywords.add(token);
    }

    return keywords;
}

//==============================================================================
/** Filters what the listings find and hands it on ten at a time. */
class FindPresets::Batcher : public PresetSink
{
public:
    explicit Batcher(FindPresets& o) : owner(o) {}

    void found(PresetEntry entry) override
    {
        if (!matchesFilter(owner.filter, owner.keywords, owner.paths, entry))
            return;

        batch.push_back(std::move(entry));
        // With 23 matches this sends two groups of ten, and the flush at the end of run() sends
        // the last three.
        if ((int)batch.size() >= batchSize)
            flush();
    }

    bool shouldStop() const override { return owner.threadShouldExit(); }

    void flush()
    {
        // Once a stop is requested, the collected entries are no longer sent.
        if (batch.empty() || owner.threadShouldExit())
            return;

        owner.callback.add(std::move(batch));
        // A moved-from vector has no promised content, so it is cleared before being filled again.
        batch.clear();
    }

private:
    FindPresets& owner;
    std::vector<PresetEntry> batch;
};

FindPresets::FindPresets(Presets& p, const juce::PropertySet* s, FactoryPresets& f,
                         const filesystem::FileSystem& fs)
    : juce::Thread("preset-search-thread"), presets(p), settings(s), factoryPresets(f), fileSystem(fs),
      callback(p, *this)
{
}

FindPresets::~FindPresets()
{
    // Waits without a time limit, since run() uses members that are destroyed after this body. A
    // thread waiting for the message-manager lock gives up on the stop request, so waiting here on
    // the message thread does not block both.
    stopThread(-1);
}

void FindPresets::stopAndClear()
{
    // Must come first: only with the thread ended can the list be emptied without a late batch,
    // and the bank be released while nobody reads it.
    stopThread(-1);
    presets.clear();
    presets.broadcast();
    hostBank.reset();
}

void FindPresets::start(Mode newMode, FilterKind newFilter, std::shared_ptr<const juce::XmlElement> bank)
{
    // Relies on the caller having run stopAndClear(), so no search is reading these fields. The
    // thread starts last, when they are all set.
    mode = newMode;
    filter = newFilter;
    hostBank = std::move(bank);
    startThread();
}

void FindPresets::search(FilterKind kind, const juce::String& text,
                         std::shared_ptr<const juce::XmlElement> bank)
{
    // Stops the thread before the fields below are changed, as it reads them without a lock. The
    // other requests keep the same order.
    stopAndClear();
    paths = URLs();
    keywords = splitKeywords(text);
    start(Mode::everything, kind, std::move(bank));
}

void FindPresets::searchFolder(const juce::String& taggedFolder)
{
    stopAndClear();
    paths = URLs();
    keywords.clear();
    folder = taggedFolder;
    start(Mode::folder, FilterKind::none, nullptr);
}

void FindPresets::listFactoryPresets()
{
    stopAndClear();
    paths = URLs();
    keywords.clear();
    start(Mode::factory, FilterKind::none, nullptr);
}

void FindPresets::findPaths(const URLs& list, std::shared_ptr<const juce::XmlElement> bank)
{
    stopAndClear();
    paths = list;
    keywords.clear();
    start(Mode::paths, FilterKind::pathList, std::move(bank));
}

void FindPresets::listHostBank(std::shared_ptr<const juce::XmlElement> bank)
{
    stopAndClear();
    paths = URLs();
    keywords.clear();
    start(Mode::hostBank, FilterKind::none, std::move(bank));
}

void FindPresets::run()
{
    Batcher batcher(*this);
    // The three flags map a mode to its sources: everything and paths use them all, factory and
    // hostBank one each, and folder none, as it has its own step below.
    const bool factory = mode == Mode::everything || mode == Mode::factory || mode == Mode::paths;
    const bool host = mode == Mode::everything || mode == Mode::paths || mode == Mode::hostBank;
    const bool library = mode == Mode::everything || mode == Mode::paths;

    if (factory && !threadShouldExit())
        if (auto* bank = factoryPresets.getRoot())
        {
            // Read once per search and held here while listBank() borrows it.
            const auto deleted = settings::getDeletedFactoryPresets(settings);
            listBank(*bank, "[Fact]", PresetEntry::factoryProgram, &deleted, batcher);
        }

    if (host && hostBank != nullptr && !threadShouldExit())
        listBank(*hostBank, "[BkCk]", PresetEntry::hostBankProgram, nullptr, batcher);

    if (library && !threadShouldExit())
    {
        std::vector<juce::File> visited;
        walk("[User]", batcher, visited);
    }

    // Goes past walk(), which would descend into the subfolders.
    if (mode == Mode::folder && !threadShouldExit())
        addFolderPresets(folder, fileSystem, batcher);

    // Sends the remainder, fewer than ten entries, that found() had no cause to send.
    batcher.flush();
}

void FindPresets::listBank(const juce::XmlElement& bank, const juce::String& tag, int kind,
                           const URLs* deleted, Batcher& batcher)
{
    int number = 0;

    for (auto* child : bank.getChildIterator())
    {
        if (threadShouldExit())
            return;

        // Every child counts, so a skipped one leaves a gap in the numbers.
        const auto path = tag + "/" + juce::String(++number);

        // The deleted list is matched by position: if "[Fact]/3" is deleted, the next program is
        // still "[Fact]/4". Numbering only the kept ones would make stored paths point at other
        // presets.
        if (!child->hasTagName("Program") || (deleted != nullptr && deleted->contains(path)))
            continue;

        PresetEntry entry;
        entry.path = path;
        entry.place = tag;
        entry.name = child->getStringAttribute("Name", "untitled");
        entry.tags = child->getStringAttribute("Tags");
        entry.author = child->getStringAttribute("Author");
        entry.notes = child->getStringAttribute("Notes");
        entry.kind = kind;
        entry.inBank = kind == PresetEntry::hostBankProgram;
        batcher.found(std::move(entry));
    }
}

void FindPresets::walk(const juce::String& taggedFolder, Batcher& batcher, std::vector<juce::File>& visited)
{
    if (threadShouldExit())
        return;

    if (filter == FilterKind::pathList)
    {
        // A plain prefix test that prunes branches without a wanted path. "[User]/Bass" is also a
        // prefix of "[User]/Bassline/x", so a folder may be visited needlessly, but
        // matchesFilter() still drops what is not listed.
        bool holdsAPath = false;
        for (int i = 0; i < paths.size() && !holdsAPath; ++i)
            holdsAPath = paths.get(i).startsWith(taggedFolder);

        if (!holdsAPath)
            return;
    }

    addFolderPresets(taggedFolder, fileSystem, batcher);

    const auto folderFile = resolveUserFolder(taggedFolder, fileSystem);
    if (!folderFile.isDirectory())
        return;

    // The real path guards against links that lead back to a folder already walked.
    std::error_code error;
    // The error_code form reports failure without throwing, so a folder that cannot be resolved
    // ends this branch only.
    const auto real = std::filesystem::canonical(folderFile.getFullPathName().toStdString(), error);
    if (error)
        return;

    const juce::File realFolder(juce::String(real.string()));
    if (std::find(visited.begin(), visited.end(), realFolder) != visited.end())
        return;
    // Recorded before descending, so a link further down that leads back here is recognised. The
    // list is shared by the whole walk.
    visited.push_back(realFolder);

    // Collected first, so the directory iteration is finished before the recursion and no level
    // keeps one open.
    juce::Array<juce::File> subfolders;
    for (const auto& item :
         juce::RangedDirectoryIterator(folderFile, false, "*", juce::File::findDirectories))
        subfolders.add(item.getFile());

    for (const auto& sub : subfolders)
    {
        if (threadShouldExit())
            return;

        // The tagged path grows by one name per level, "[User]" to "[User]/Bass", which is the
        // form the prefix test above compares.
        walk(taggedFolder + "/" + sub.getFileName(), batcher, visited);
    }
}

} // namespace presetfinder
