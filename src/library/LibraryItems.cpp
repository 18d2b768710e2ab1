/*
 * Implements three kinds of library item: native module types, fragment documents carried as
 * resources, and fragment files on disk. A native module answers by its type number and is created
 * through an action; the two fragment kinds read their facts from XML and hand their text to
 * module::importFragment. Both load lazily inside const getters and keep the results in mutable
 * fields without a lock, so calls on one item must not overlap between threads.
 */
#include "library/LibraryItems.h"

#include "foundation/files/OutsideXml.h"
#include "foundation/resources/SharedResources.h"
#include "foundation/undo/ActionHandler.h"
#include "library/FragmentImport.h"
#include "library/FragmentReader.h"
#include "library/LibraryGui.h"
#include "library/ModuleActions.h"
#include "patch/Patch.h"
#include "patch/descriptors/FixedModuleInformation.h"
#include "patch/operators/Operator.h"
#include "patch/operators/OperatorSelection.h"
#include "values/attributes/AreaAttribute.h"

#include <stdexcept>

namespace library
{
namespace
{

struct Command
{
    int type;
    const char* id;
    bool panel;
};

// A type missing here has no add command and reports no panel, since both answers come from this
// table. The order of rows is free because the lookup scans for the type, but a type must stay
// unique: a second row for it would never be reached.
const Command commands[] = {
    {1, "modules--add-mono-seq", false},
    {2, "modules--add-aux-seq", false},
    {3, "modules--add-poly-seq", false},
    {4, "modules--add-grid-seq", false},
    {5, "modules--add-arpeggiator", false},
    {6, "modules--add-midi-input", false},
    {7, "modules--add-midi-output", false},
    {14, "modules--add-macro", true},
    {15, "modules--add-data-inlet", false},
    {16, "modules--add-data-outlet", false},
    {17, "modules--add-midi-inlet", false},
    {18, "modules--add-midi-outlet", false},
    {19, "modules--add-checkbox", true},
    {21, "modules--add-add", false},
    {24, "modules--add-multiply", false},
    {38, "modules--add-graph-multi-line-text", false},
    {49, "modules--add-lua-script", false},
    {52, "modules--add-rotary", true},
    {53, "modules--add-toggle-button", true},
    {58, "modules--add-graph-rect", false},
    {90, "modules--add-numeric-table", true},
    {91, "modules--add-active-data-inlet", false},
    {99, "modules--add-boolean-table", true},
    {103, "modules--add-keyboard", true},
    {105, "modules--add-led", true},
    {133, "modules--add-graph-single-line-text", false},
    {147, "modules--add-momentary-button", true},
    {158, "modules--add-xy-pad", true},
    {160, "modules--add-slider", true},
    {161, "modules--add-grid", true},
    {182, "modules--add-panel-rect", true},
    {185, "modules--add-panel-single-line-text", true},
    {186, "modules--add-panel-multi-line-text", true},
    {198, "modules--add-dropdown", true},
    {203, "modules--add-numeric-value", true},
    {207, "modules--add-data", false},
};

const Command* findCommand(int type)
{
    for (const auto& command : commands)
        if (command.type == type)
            return &command;
    return nullptr;
}

// Stands in for the graph area when a fragment has no readable document, so callers still get a
// non-empty size.
constexpr operators::ModuleSize fallbackGraphSize{100, 30};

operators::ModuleSize sizeOf(juce::Rectangle<int> area)
{
    return {area.getWidth(), area.getHeight()};
}

} // namespace

void revealInFileManager(const juce::File& fileOrFolder)
{
    // Started directly: the path is one argument and never passes through a shell.
    juce::ChildProcess opener;
    // The stream flags are 0, so the opener's output is not captured. Destroying the local
    // ChildProcess does not end the started program.
    opener.start(juce::StringArray{"xdg-open", fileOrFolder.getFullPathName()}, 0);
}

juce::String getAddCommandId(int type)
{
    const auto* command = findCommand(type);
    return command != nullptr ? juce::String(command->id) : juce::String();
}

bool isPanelCommandType(int type)
{
    const auto* command = findCommand(type);
    return command != nullptr && command->panel;
}

//==============================================================================
juce::String Monolith::getName() const
{
    return operators::getLongName(type);
}

juce::String Monolith::getDescription() const
{
    try
    {
        // A null instance and a runtime_error both end in the empty text below.
        if (auto* info = FixedModuleInformation::getInstance())
            return info->getInfo(type);
    }
    catch (const std::runtime_error&)
    {
        // No help file among the assets: no help text.
    }

    return {};
}

operators::ModuleSize Monolith::getGraphSize() const
{
    return operators::getDefaultGraphSize(type);
}

operators::ModuleSize Monolith::getPanelSize() const
{
    // Types that are not panel controls report 0 by 0 instead of asking for a default size.
    return hasPanel() ? operators::getDefaultPanelSize(type) : operators::ModuleSize{0, 0};
}

juce::Drawable* Monolith::getIcon() const
{
    return LibraryGui::findIcon(LibraryGui::Icon::module);
}

bool Monolith::canCreateIn(int parentId) const
{
    // Macro pins need an enclosing macro, so they are refused only at the top level, where
    // parentId is 0.
    return parentId != 0 || !operators::isMacroPin(type);
}

// Allocates the id before building the action, so that the new module can be selected and looked
// up by it afterwards. When the action handler refuses, the exception leaves before the selection
// is touched, and instantiateFragment turns it into an alert and an empty result.
module::InsertResult Monolith::create(const module::Placement& placement, Patch& patch, arrange::Lanes&,
                                      pattern::Playlist&, int parentId, ActionHandler& actions,
                                      OperatorSelection& selection, SelectedCables&) const
{
    const int id = patch::allocateOperatorId(patch);
    auto action = module::makeCreateModuleAction(id, type, patch, parentId, placement, nullptr);

    if (!actions.performAction(action, false))
        throw std::runtime_error("Module cannot be created.");

    selection.setSelection(std::vector<int>{id});

    module::InsertResult result;
    result.inserted = true;

    // The areas are read back from the created operator, because a placement without a graph
    // position got its spot only while the action was built.
    if (auto* op = patch.findOperator(id))
    {
        if (auto* bounds = op->getGraphBounds())
            result.graphArea = bounds->getBounds();

        // The panel area is reported only when the placement asked for the panel and the module
        // has bounds there.
        if (auto* panelBounds = op->getPanelBounds(); placement.onPanel && panelBounds != nullptr)
        {
            result.hasPanelArea = true;
            result.panelArea = panelBounds->getBounds();
        }
    }

    return result;
}

//==============================================================================
BuiltInMacro::BuiltInMacro(LibFolder* parent, const SharedResources& r, const juce::String& path,
                           const juce::String& macroName)
    : LibFragment(parent), resources(r), assetPath(path), name(macroName)
{
}

// Loads the resource on first use and keeps it. Empty text doubles as the mark for not loaded, so
// after a failed load the next call tries again.
const juce::String& BuiltInMacro::getText() const
{
    if (text.isEmpty())
    {
        try
        {
            const auto file = resources.getFile(assetPath);
            text = juce::String::fromUTF8(reinterpret_cast<const char*>(file.data), (int)file.size);
        }
        catch (const std::runtime_error&)
        {
            text = {};
        }
    }

    return text;
}

// Builds a new document on each call and keeps none. Only the text and the panel answer are
// cached, so each size or description request parses again.
std::unique_ptr<juce::XmlElement> BuiltInMacro::parse() const
{
    return xml::parseOutsideDocument(getText());
}

juce::String BuiltInMacro::getDescription() const
{
    const auto document = parse();
    return document != nullptr ? module::readFragmentInfo(document.get()) : juce::String();
}

operators::ModuleSize BuiltInMacro::getGraphSize() const
{
    const auto document = parse();
    return document != nullptr ? sizeOf(module::readGraphArea(document.get())) : fallbackGraphSize;
}

bool BuiltInMacro::hasPanel() const
{
    // panelKnown tells a cached "no" from a question not yet asked. The answer is final once
    // taken, even when the document could not be parsed.
    if (!panelKnown)
    {
        const auto document = parse();
        panel = document != nullptr && module::hasPanelArea(*document);
        panelKnown = true;
    }

    return panel;
}

operators::ModuleSize BuiltInMacro::getPanelSize() const
{
    if (!hasPanel())
        return {0, 0};

    const auto document = parse();
    return document != nullptr ? sizeOf(module::readPanelArea(document.get())) : operators::ModuleSize{0, 0};
}

juce::Drawable* BuiltInMacro::getIcon() const
{
    return LibraryGui::findIcon(LibraryGui::Icon::macro);
}

module::InsertResult BuiltInMacro::create(const module::Placement& placement, Patch& patch,
                                          arrange::Lanes& lanes, pattern::Playlist& playlist, int parentId,
                                          ActionHandler& actions, OperatorSelection& selection,
                                          SelectedCables& cables) const
{
    return module::importFragment(getText(), parentId, placement, patch, lanes, playlist, actions, selection,
                                  cables, nullptr, getName());
}

//==============================================================================
ExternalFragment::ExternalFragment(LibFolder* parent, const juce::String& filePath)
    : LibFragment(parent), name(juce::File(filePath).getFileNameWithoutExtension()), path(filePath)
{
}

// Refreshes text and document from the file; the getters that use them call it first. A missing
// file clears both and resets the stamp, so a file that comes back is read again even with its old
// time. For an existing file any difference from the stamp causes a new read, so putting back an
// older copy is noticed too.
void ExternalFragment::update() const
{
    const juce::File file(path);

    if (!file.existsAsFile())
    {
        stamp = 0;
        text = {};
        document.reset();
        return;
    }

    const auto modified = file.getLastModificationTime().toMilliseconds();
    if (modified == stamp)
        return;

    // Taken before the read, so a file that is too large is not tried again until its modification
    // time changes.
    stamp = modified;
    ++reads;
    text = {};

    // A file larger than any fragment the program takes is not read at all.
    if (!module::isFragmentFileTooLarge(file))
        text = file.loadFileAsString();

    // An emptied file keeps the document read before.
    if (text.isNotEmpty())
        document = xml::parseOutsideDocument(text);
}

juce::String ExternalFragment::getDescription() const
{
    update();
    return document != nullptr ? module::readFragmentInfo(document.get()) : juce::String();
}

operators::ModuleSize ExternalFragment::getGraphSize() const
{
    update();
    return document != nullptr ? sizeOf(module::readGraphArea(document.get())) : fallbackGraphSize;
}

bool ExternalFragment::hasPanel() const
{
    update();
    return document != nullptr && module::hasPanelArea(*document);
}

operators::ModuleSize ExternalFragment::getPanelSize() const
{
    update();
    return document != nullptr ? sizeOf(module::readPanelArea(document.get())) : operators::ModuleSize{0, 0};
}

void ExternalFragment::showDirectory() const
{
    revealInFileManager(juce::File(path).getParentDirectory());
}

juce::Drawable* ExternalFragment::getIcon() const
{
    return LibraryGui::findIcon(LibraryGui::Icon::macro);
}

module::InsertResult ExternalFragment::create(const module::Placement& placement, Patch& patch,
                                              arrange::Lanes& lanes, pattern::Playlist& playlist,
                                              int parentId, ActionHandler& actions,
                                              OperatorSelection& selection, SelectedCables& cables) const
{
    // Refreshes first, so that the insert does not use text kept from an earlier getter call.
    update();

    // With no text the empty result is returned without an exception, so instantiateFragment shows
    // no alert.
    if (text.isEmpty())
        return {};

    return module::importFragment(text, parentId, placement, patch, lanes, playlist, actions, selection,
                                  cables, nullptr, getName());
}

} // namespace library
