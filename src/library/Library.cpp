/*
 * Builds the tree of folders and items that can be put into a patch. createLibrary makes the root
 * and adds two branches: a fixed one, filled from the type table and the macros in the resources,
 * and one that mirrors a directory on disk. Folders own their children and hand out raw pointers,
 * while the children point back to their parent, so a folder must keep its address as long as it
 * has children. The fixed branch is sorted as items are inserted; the disk branch is sorted again
 * on each refresh.
 */
#include "library/Library.h"

#include "foundation/files/OutsideXml.h"
#include "foundation/resources/SharedResources.h"
#include "library/FragmentReader.h"
#include "library/LibraryGui.h"
#include "library/LibraryItems.h"

#include <algorithm>

namespace library
{

// These names must match those in moduleTable letter for letter: createBuiltInFolder looks folders
// up by name, and a differing spelling would produce an additional folder.
const char* const categoryNames[24] = {
    "MIDI Source",        "Data Source",  "Input",        "Output",          "Mapping",
    "Constant",           "Maths",        "Comparisons",  "Switch",          "Logic",
    "Bitwise Operations", "MIDI Process", "Data Process", "Script",          "Composite Data",
    "Arrangement",        "Tuning",       "Macro",        "Component",       "Variables",
    "Auxilliary",         "Debugging",    "Coercion",     "Graph Adornments"};

namespace
{

struct Category
{
    const char* name;
    std::vector<int> types;
};

// Every module type the library offers, by category, in the order they are added.
const std::vector<Category>& moduleTable()
{
    // Built on the first call and shared afterwards, so callers may keep the returned reference.
    static const std::vector<Category> table{
        {"MIDI Source", {1, 3, 4, 88, 298, 63, 65, 69, 73, 75, 71, 67, 77, 78, 80, 82, 84, 86, 35}},
        {"Data Source", {2,  60,  40, 62,  64,  68,  72,  74,  70,  66,  76,  79,  81,  83, 85,
                         87, 207, 42, 129, 130, 131, 132, 245, 246, 247, 248, 249, 296, 297}},
        {"Input", {6, 12, 13, 288}},
        {"Output", {7, 8, 9, 11, 10}},
        {"Mapping", {229, 221, 228, 286, 51, 287}},
        {"Constant", {224, 225, 106, 141, 142, 45,  143, 144, 266, 267, 268, 269, 270, 271, 272,
                      273, 274, 275, 276, 277, 278, 279, 280, 281, 282, 283, 284, 285, 213, 177}},
        {"Maths", {139, 140, 21,  23,  24,  25,  107, 26,  27,  28,  222, 31, 128, 44, 98,  20, 37,
                   33,  159, 100, 101, 111, 112, 113, 109, 108, 110, 148, 36, 39,  94, 127, 55}},
        {"Comparisons", {145, 146, 121, 122, 123, 124, 125, 126}},
        {"Switch", {179, 240, 176, 30, 201, 202}},
        {"Logic", {115, 116, 117, 118, 119, 120, 47}},
        {"Bitwise Operations", {187, 188, 189, 190, 223, 191, 192, 211, 195, 196, 193, 194}},
        {"MIDI Process", {233, 234, 309, 5,   29,  61,  150, 151, 89,  97,  102, 149, 239,
                          244, 226, 227, 235, 236, 136, 184, 294, 300, 302, 232, 54}},
        {"Data Process", {263, 135, 41,  178, 180, 181, 43,  230, 231, 237, 238, 292, 250,
                          251, 299, 301, 304, 305, 306, 307, 315, 316, 50,  22,  34,  293}},
        {"Script", {49}},
        {"Composite Data", {256, 212, 171, 241, 162, 166, 165, 164, 167, 220, 169, 168, 170, 172, 173,
                            208, 317, 216, 217, 218, 252, 253, 254, 255, 258, 259, 289, 290, 206, 314}},
        {"Arrangement", {48, 114, 57, 137, 138, 205, 308, 291, 312, 313}},
        {"Tuning", {56, 163, 310, 311, 59}},
        {"Macro", {14, 91, 15, 16, 17, 18, 153, 154}},
        {"Component", {203, 52, 53, 147, 158, 160, 161, 103, 90, 99, 198, 185, 186, 182, 105, 19}},
        {"Variables", {152, 155, 156}},
        {"Auxilliary", {95, 96, 157, 197, 200, 257, 175, 264, 265}},
        {"Debugging", {303, 260, 214, 215, 183}},
        {"Coercion", {210, 174, 32, 209, 92, 204, 93, 199}},
        {"Graph Adornments", {58, 133, 38}},
    };
    return table;
}

// Compares without letter case, and equality counts as "after": a new "input" goes behind an
// existing "Input", which keeps equal names in the order they arrived.
bool nameGoesAfter(const juce::String& newName, const juce::String& existing)
{
    return existing.toLowerCase().compare(newName.toLowerCase()) <= 0;
}

/** Inserts after the last item whose lower-case name is not greater than the new one's. */
template <typename Item>
Item* insertSorted(std::vector<std::unique_ptr<Item>>& items, std::unique_ptr<Item> item)
{
    // Read while the item is still held here, as it is moved away below.
    const auto name = item->getName();
    auto position = items.begin();
    // With "Constant" and "Input" present, a new "Data" passes only the first and lands at index
    // 1. An item smaller than the rest, or the first of an empty list, stays at the beginning.
    for (auto it = items.begin(); it != items.end(); ++it)
        if (nameGoesAfter(name, (*it)->getName()))
            position = it + 1;

    // The returned pointer stays valid when the vector grows later, because only the owning
    // pointers move and not the items.
    return items.insert(position, std::move(item))->get();
}

class BuiltInFolder : public LibFolder
{
public:
    BuiltInFolder(LibFolder* parent, const juce::String& folderName) : LibFolder(parent), name(folderName) {}

    juce::String getName() const override { return name; }
    juce::Drawable* getIcon() const override { return LibraryGui::findIcon(LibraryGui::Icon::folder); }
    bool canShowDirectory() const override { return false; }
    void showDirectory() override {}
    void refresh() override {}
    int getNumFolders() const override { return (int)folders.size(); }
    // The index is not checked; callers stay within 0 and getNumFolders() - 1. The same holds for
    // getFragment and for the external folders.
    LibFolder* getFolder(int index) const override { return folders[(size_t)index].get(); }
    int getNumFragments() const override { return (int)fragments.size(); }
    LibFragment* getFragment(int index) const override { return fragments[(size_t)index].get(); }

    // The lookup respects letter case although the sorting does not, so "Maths" and "maths" would
    // be two neighbouring folders.
    BuiltInFolder* findOrAddFolder(const juce::String& folderName)
    {
        for (auto& folder : folders)
            if (folder->getName() == folderName)
                return static_cast<BuiltInFolder*>(folder.get());

        // The item type is spelled out because the vector and the new pointer would otherwise
        // deduce different ones. The casts hold since this method is the only place that fills the
        // list, always with a BuiltInFolder.
        return static_cast<BuiltInFolder*>(
            insertSorted<LibFolder>(folders, std::make_unique<BuiltInFolder>(this, folderName)));
    }

    void addFragment(std::unique_ptr<LibFragment> fragment) { insertSorted(fragments, std::move(fragment)); }

private:
    const juce::String name;
    std::vector<std::unique_ptr<LibFolder>> folders;
    std::vector<std::unique_ptr<LibFragment>> fragments;
};

const juce::String builtInRoot = "plugin/Library/Built-in";

// The recursion hands on the same top folder each time, and the target is worked out from the path
// for each macro. A resource folder without any .frag file below it therefore creates no library
// folder.
void loadBuiltInMacros(const SharedResources& resources, BuiltInFolder& builtIn, const juce::String& path)
{
    for (const auto& name : resources.listFolders(path))
        loadBuiltInMacros(resources, builtIn, path + "/" + name);

    for (const auto& name : resources.listFiles(path))
    {
        if (!name.endsWith(".frag"))
            continue;

        auto* folder = &builtIn;
        // Cuts off the root and the slash after it: "plugin/Library/Built-in/Maths/Extra" leaves
        // "Maths/Extra", which leads to folder Maths and then Extra. Files directly in the root
        // leave nothing to split and go into the top folder. Category folders that exist already
        // are reused, so macros sit among the native modules.
        for (const auto& part :
             juce::StringArray::fromTokens(path.substring(builtInRoot.length() + 1), "/", {}))
            if (part.isNotEmpty())
                folder = folder->findOrAddFolder(part);

        // The five characters dropped are ".frag", so "Echo.frag" is shown as "Echo".
        folder->addFragment(
            std::make_unique<BuiltInMacro>(folder, resources, path + "/" + name, name.dropLastCharacters(5)));
    }
}

// Mirrors one directory, one level per object. Items are matched by full path, so those still on
// disk keep their objects across a refresh and pointers to them stay valid.
class ExternalFolder : public LibFolder
{
public:
    ExternalFolder(LibFolder* parent, const juce::String& folderName, const juce::String& path)
        : LibFolder(parent), name(folderName), directory(path)
    {
    }

    juce::String getName() const override { return name; }
    juce::Drawable* getIcon() const override { return LibraryGui::findIcon(LibraryGui::Icon::folder); }
    bool canShowDirectory() const override { return true; }
    void showDirectory() override { revealInFileManager(juce::File(directory)); }
    int getNumFolders() const override { return (int)folders.size(); }
    LibFolder* getFolder(int index) const override { return folders[(size_t)index].get(); }
    int getNumFragments() const override { return (int)fragments.size(); }
    LibFragment* getFragment(int index) const override { return fragments[(size_t)index].get(); }

    void refresh() override
    {
        const juce::File folder(directory);
        // Both lists stay empty when the directory does not exist, which makes the steps below
        // remove all items instead of failing.
        juce::StringArray subdirectories, files;

        if (folder.isDirectory())
        {
            for (const auto& entry :
                 juce::RangedDirectoryIterator(folder, false, "*", juce::File::findDirectories))
                subdirectories.add(entry.getFile().getFullPathName());
            for (const auto& entry :
                 juce::RangedDirectoryIterator(folder, false, "*.frag", juce::File::findFiles))
                files.add(entry.getFile().getFullPathName());
        }

        // Removing a folder destroys everything below it, so pointers to its subfolders and
        // fragments end here as well.
        folders.erase(std::remove_if(folders.begin(), folders.end(),
                                     [&](const auto& f) { return !subdirectories.contains(f->directory); }),
                      folders.end());

        // Only paths without an object get a new one. A new subfolder starts empty: its own
        // contents are read when refresh() is called on it, not here.
        for (const auto& path : subdirectories)
            if (std::none_of(folders.begin(), folders.end(),
                             [&](const auto& f) { return f->directory == path; }))
                folders.push_back(std::make_unique<ExternalFolder>(
                    this, juce::File(path).getFileNameWithoutExtension(), path));

        // Orders by full path with letter case respected, unlike the built-in folders. Sorting
        // moves the owning pointers only, so the folders keep their addresses.
        std::sort(folders.begin(), folders.end(),
                  [](const auto& a, const auto& b) { return a->directory.compare(b->directory) < 0; });

        fragments.erase(std::remove_if(fragments.begin(), fragments.end(),
                                       [&](const auto& f) { return !files.contains(f->getPath()); }),
                        fragments.end());

        for (const auto& path : files)
            if (std::none_of(fragments.begin(), fragments.end(),
                             [&](const auto& f) { return f->getPath() == path; }))
                fragments.push_back(std::make_unique<ExternalFragment>(this, path));

        // Fragments are ordered by name, while the matching above goes by path.
        std::sort(fragments.begin(), fragments.end(),
                  [](const auto& a, const auto& b) { return a->getName().compare(b->getName()) < 0; });
    }

private:
    const juce::String name;
    const juce::String directory;
    std::vector<std::unique_ptr<ExternalFolder>> folders;
    std::vector<std::unique_ptr<ExternalFragment>> fragments;
};

} // namespace

// The place follows from the name and not from the order of calls, so "Built-in" stands before
// "External" whichever is added first.
void Library::addFolder(std::unique_ptr<LibFolder> folder)
{
    insertSorted(folders, std::move(folder));
}

juce::Drawable* Library::getIcon() const
{
    return LibraryGui::findIcon(LibraryGui::Icon::folder);
}

// True when at least one category lists the type: 49 is found under "Script", while 0 is in no
// list and gives false.
bool isOfferedType(int type)
{
    for (const auto& category : moduleTable())
        if (std::find(category.types.begin(), category.types.end(), type) != category.types.end())
            return true;
    return false;
}

std::unique_ptr<LibFolder> createBuiltInFolder(Library& library, const SharedResources* resources)
{
    // The library is only recorded as the parent here; the caller still has to hand the folder
    // over with addFolder.
    auto builtIn = std::make_unique<BuiltInFolder>(&library, "Built-in");

    // Creates all category folders up front, so the loop below finds each one instead of adding
    // it.
    for (auto* name : categoryNames)
        builtIn->findOrAddFolder(name);

    for (const auto& category : moduleTable())
    {
        auto* folder = builtIn->findOrAddFolder(category.name);
        // The folder sorts its items by name as they arrive, so the order of types in the table
        // matters only between equal names.
        for (int type : category.types)
            folder->addFragment(std::make_unique<Monolith>(folder, type));
    }

    // The shared instance may be null too; the folder then holds the native modules without any
    // macros.
    if (resources == nullptr)
        resources = SharedResources::getInstance();

    if (resources != nullptr)
        loadBuiltInMacros(*resources, *builtIn, builtInRoot);

    return builtIn;
}

std::unique_ptr<LibFolder> createExternalFolder(Library& library, const juce::String& directory)
{
    auto external = std::make_unique<ExternalFolder>(&library, "External", directory);
    // The constructor does not touch the disk, so without this call the folder would start out
    // empty. It fills the first level only.
    external->refresh();
    return external;
}

std::unique_ptr<Library> createLibrary(const juce::String& fragmentsDirectory,
                                       const SharedResources* resources)
{
    // Created on the heap before its folders, because they store its address as their parent;
    // returning the owning pointer leaves that address unchanged.
    auto library = std::make_unique<Library>();
    library->addFolder(createBuiltInFolder(*library, resources));
    library->addFolder(createExternalFolder(*library, fragmentsDirectory));
    return library;
}

} // namespace library
