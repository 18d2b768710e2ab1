/*
 * Gives module types, carried fragment documents and users' fragment files one LibFragment
 * interface, so that callers can show and insert them alike. The getters are const, yet the two
 * fragment classes fill mutable caches from them: BuiltInMacro keeps its text once loaded, while
 * ExternalFragment checks its file again on each query of its content. create is the step that
 * changes the patch, and it answers with the areas of what was inserted.
 */
#pragma once

#include "library/LibFolder.h"

#include <memory>

class SharedResources;

namespace library
{

/** The add command of a module type ("modules--add-macro"); empty for the types without one. */
juce::String getAddCommandId(int type);

/** Whether the type is one of the add command table's panel controls. */
bool isPanelCommandType(int type);

/** One native module type. */
class Monolith : public LibFragment
{
public:
    Monolith(LibFolder* parent, int moduleType) : LibFragment(parent), type(moduleType) {}

    int getType() const noexcept { return type; }

    juce::String getName() const override;
    juce::String getDescription() const override;
    operators::ModuleSize getGraphSize() const override;
    // Derived from the id, so a type gains a command just by getting a row in the command table.
    bool hasCommand() const override { return getCommandId().isNotEmpty(); }
    juce::String getCommandId() const override { return getAddCommandId(type); }
    // Follows the panel flag of the command table, so a type without a row has no panel here.
    bool hasPanel() const override { return isPanelCommandType(type); }
    operators::ModuleSize getPanelSize() const override;
    bool canShowDirectory() const override { return false; }
    // Does nothing, in step with canShowDirectory answering false.
    void showDirectory() const override {}
    juce::Drawable* getIcon() const override;
    bool canCreateIn(int parentId) const override;
    module::InsertResult create(const module::Placement& placement, Patch& patch, arrange::Lanes& lanes,
                                pattern::Playlist& playlist, int parentId, ActionHandler& actions,
                                OperatorSelection& selection, SelectedCables& cables) const override;
    bool isExternal() const override { return false; }

private:
    // Key to the lookups of name, description, sizes and command.
    const int type;
};

/** A fragment document carried in the plugin assets. */
class BuiltInMacro : public LibFragment
{
public:
    BuiltInMacro(LibFolder* parent, const SharedResources& resources, const juce::String& assetPath,
                 const juce::String& name);

    juce::String getName() const override { return name; }
    juce::String getDescription() const override;
    operators::ModuleSize getGraphSize() const override;
    bool hasCommand() const override { return false; }
    juce::String getCommandId() const override { return {}; }
    bool hasPanel() const override;
    operators::ModuleSize getPanelSize() const override;
    bool canShowDirectory() const override { return false; }
    void showDirectory() const override {}
    juce::Drawable* getIcon() const override;
    // Accepts any level, unlike Monolith, which refuses macro pins at the top level.
    bool canCreateIn(int) const override { return true; }
    module::InsertResult create(const module::Placement& placement, Patch& patch, arrange::Lanes& lanes,
                                pattern::Playlist& playlist, int parentId, ActionHandler& actions,
                                OperatorSelection& selection, SelectedCables& cables) const override;
    bool isExternal() const override { return false; }

private:
    const juce::String& getText() const;
    std::unique_ptr<juce::XmlElement> parse() const;

    // Held by reference, so the resources must outlive the item.
    const SharedResources& resources;
    const juce::String assetPath;
    const juce::String name;
    // Filled by the first getText that succeeds; empty means not loaded.
    mutable juce::String text;
    // Set once panel holds an answer; panel means nothing before that.
    mutable bool panelKnown = false;
    mutable bool panel = false;
};

/** One of the user's ".frag" files, read again whenever its modification time changes. */
class ExternalFragment : public LibFragment
{
public:
    ExternalFragment(LibFolder* parent, const juce::String& filePath);

    const juce::String& getPath() const noexcept { return path; }

    // Fixed at construction from the file name without its extension, so a change of the file's
    // content does not alter it.
    juce::String getName() const override { return name; }
    juce::String getDescription() const override;
    operators::ModuleSize getGraphSize() const override;
    bool hasCommand() const override { return false; }
    juce::String getCommandId() const override { return {}; }
    bool hasPanel() const override;
    operators::ModuleSize getPanelSize() const override;
    bool canShowDirectory() const override { return true; }
    void showDirectory() const override;
    juce::Drawable* getIcon() const override;
    bool canCreateIn(int) const override { return true; }
    module::InsertResult create(const module::Placement& placement, Patch& patch, arrange::Lanes& lanes,
                                pattern::Playlist& playlist, int parentId, ActionHandler& actions,
                                OperatorSelection& selection, SelectedCables& cables) const override;
    bool isExternal() const override { return true; }

    /** How many times the file was read: unchanged files are not read again. */
    int getNumReads() const noexcept { return reads; }

private:
    // Must run before text or document is used, since both may be out of date until then.
    void update() const;

    const juce::String name;
    const juce::String path;
    mutable juce::String text;
    // Null until a document has been read and again after the file has gone, so it is checked
    // after each update().
    mutable std::unique_ptr<juce::XmlElement> document;
    // The file's modification time in milliseconds at the last read; 0 before the first read and
    // after the file was found missing.
    mutable juce::int64 stamp = 0;
    mutable int reads = 0;
};

} // namespace library
