#pragma once

#include "foundation/notification/Broadcaster.h"
#include "library/LibFolder.h"

#include <memory>
#include <vector>

class SharedResources;

namespace library
{

/**
    The building-blocks library: the root "Library" over the folders "Built-in"
    (the native module types by category, with the macros carried in the
    plugin assets) and "External" (the user's fragment files). The editor
    builds it once; the panel, the quick-add dialog and the editors' menus
    read it. The library itself never broadcasts. Message thread.
*/
class Library : public Broadcaster, public LibFolder
{
public:
    Library() : LibFolder(nullptr) {}

    /** Takes the folder and inserts it in name order (letter case ignored, equal names in arrival order). */
    void addFolder(std::unique_ptr<LibFolder> folder);

    juce::String getName() const override { return "Library"; }
    juce::Drawable* getIcon() const override;
    bool canShowDirectory() const override { return false; }
    void showDirectory() override {}
    void refresh() override {}
    int getNumFolders() const override { return (int)folders.size(); }
    LibFolder* getFolder(int index) const override { return folders[(size_t)index].get(); }
    int getNumFragments() const override { return 0; }
    LibFragment* getFragment(int) const override { return nullptr; }

private:
    std::vector<std::unique_ptr<LibFolder>> folders;
};

/** The module categories of "Built-in", in the order they are made. */
extern const char* const categoryNames[24];

/** Types that no category offers. */
bool isOfferedType(int type);

/**
    "Built-in": the 24 categories with their module types, and the macros
    found under "plugin/Library/Built-in" of the resources (the shared
    resources when null).
*/
std::unique_ptr<LibFolder> createBuiltInFolder(Library& library, const SharedResources* resources = nullptr);

/** "External" over the directory of the user's fragments, refreshed once. */
std::unique_ptr<LibFolder> createExternalFolder(Library& library, const juce::String& directory);

/** The library as the editor builds it: "Built-in", then "External" over the directory. */
std::unique_ptr<Library> createLibrary(const juce::String& fragmentsDirectory,
                                       const SharedResources* resources = nullptr);

} // namespace library
