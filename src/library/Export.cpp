/*
 * Carries a fragment export from the selected modules to the written file and remembers it for the
 * next one. exportSelection() opens the description dialog, whose confirmation comes back through
 * DlgCallback; that stores the text, opens the save dialog and hands the chosen file to
 * exportToFile(). The remembered ids, description and path feed offerFor(), which fills the next
 * dialog when the selections share a module. Removals from the patch shrink the remembered ids,
 * and the texts are dropped along with the last of them.
 */
#include "library/Export.h"

#include "arrangement/Lanes.h"
#include "foundation/files/FileSystem.h"
#include "foundation/undo/ActionHandler.h"
#include "library/ExportHost.h"
#include "library/LibraryGui.h"
#include "patch/PatchActions.h"
#include "patch/operators/Operator.h"
#include "values/attributes/AttrString.h"

#include <algorithm>

namespace module
{
namespace
{
juce::String infoOf(const Operator& op)
{
    auto* info = op.getInfoAttribute();
    return info != nullptr ? info->getValue() : juce::String();
}
} // namespace

/** Carries on when the user confirms the description. */
class Export::DlgCallback : public library::LibraryGui::ExportListener
{
public:
    explicit DlgCallback(Export& owner) : exporter(owner) {}

    void exportRequested(const std::set<int>& selection, const juce::String& path,
                         const juce::String& description, ExportHost& host) override
    {
        exporter.descriptionChosen(description);
        const auto initial = exporter.proposeFile(selection, path, host.getFileSystem());
        auto* owner = &exporter;
        // The save dialog answers after this method has returned, so the selection and the
        // description are captured by value.
        host.chooseFileToSave(
            "Export module(s)", initial, "*.frag",
            [owner, selection, description, &host](const juce::File& chosen)
            {
                // An empty file means the user cancelled; leaving here keeps the remembered path
                // and selection as they were.
                if (chosen == juce::File())
                    return;
                auto& lanes = host.getLanes();
                const LaneQuery hasLane = [&lanes](int id) { return lanes.findLane(0, id) != nullptr; };
                const auto failure = owner->exportToFile(selection, chosen, description, hasLane,
                                                         host.getPlaylist(), host.getActionHandler());
                if (failure.isNotEmpty())
                    host.showFailure(failure);
            });
    }

private:
    Export& exporter;
};

Export::Export(Patch& p) : patch(p), dialogCallback(std::make_unique<DlgCallback>(*this))
{
    // Registered so that operatorRemoved() hears of modules leaving the patch; the destructor
    // takes the registration back.
    patch.addOpCollectionListener(this);
}

void Export::exportSelection(const std::set<int>& selection, ExportHost& host)
{
    auto* gui = library::LibraryGui::get();
    if (gui == nullptr)
        return;

    const auto offer = offerFor(selection);
    auto dialog =
        gui->makeExportDescriptionDialog(selection, offer.path, offer.description, host, *dialogCallback);

    auto& main = host.getMainComponent();
    const auto bounds = dialog->getBounds().withCentre(main.getLocalBounds().getCentre());
    // release() gives the dialog to the host, which owns it from here on. The box is one pixel
    // larger than the dialog on each side.
    host.showHoverBox(dialog.release(), bounds.expanded(1));
}

Export::~Export()
{
    patch.removeOpCollectionListener(this);
}

Export::Offer Export::offerFor(const std::set<int>& selection) const
{
    const bool overlap = overlapsLastExport(selection);

    if (auto* module = findSingleModule(selection))
    {
        const int type = (int)module->getType();

        // For these two types the module's own "info" wins even over the last description, because
        // exportToFile() writes the confirmed text back into it. Only the path depends on the
        // overlap.
        if (type == macroType || type == luaScriptType)
            return {infoOf(*module), overlap ? lastPath : juce::String()};

        // With an overlap, another single module falls through to the remembered description and
        // path below.
        if (!overlap)
            return {infoOf(*module), {}};
    }

    if (overlap)
        return {lastDescription, lastPath};

    return {};
}

juce::File Export::proposeFile(const std::set<int>& selection, const juce::String& dialogPath,
                               const filesystem::FileSystem& fileSystem) const
{
    // A relative path is ignored like an empty one, and the name is then built from the selection.
    if (dialogPath.isNotEmpty() && juce::File::isAbsolutePath(dialogPath))
        return juce::File(dialogPath);

    auto* module = findSingleModule(selection);
    const auto name = module != nullptr ? module->getName() : juce::String("Untitled Fragment");
    const auto folder = fileSystem.getFolder("Fragments");

    if (folder.isEmpty() || !juce::File::isAbsolutePath(folder))
        return {};

    // makeFileName() removes the separators, so the file lands directly in this folder.
    return juce::File(folder).getChildFile(makeFileName(name));
}

juce::String Export::makeFileName(const juce::String& name)
{
    // For example "Bass/Lead v1.2" becomes "BassLead v1.2", loses ".2" as its seeming extension
    // and ends as "BassLead v1.frag".
    auto base = name.removeCharacters("~\"#@,;:<>*^|?\\/");

    // The extension the name seems to have gives way to ".frag". What is
    // left never holds a separator, and a name of dots alone (which could
    // name a parent folder) becomes the default.
    if (base.containsChar('.'))
        base = base.upToLastOccurrenceOf(".", false, false);

    // Catches what is only dots and blanks: ".." was cut to "." above and ends as "fragment.frag",
    // as does an empty name.
    if (base.removeCharacters(". ").isEmpty())
        base = "fragment";

    return base + ".frag";
}

juce::String Export::exportToFile(const std::set<int>& selection, const juce::File& chosen,
                                  const juce::String& description, const LaneQuery& hasLane,
                                  const pattern::Playlist& playlist, ActionHandler& actions)
{
    const auto file = chosen.withFileExtension("frag");
    // Set before the write, so the next overlapping export offers this file even if writing fails.
    lastPath = file.getFullPathName();

    if (auto* module = findSingleModule(selection))
    {
        const int type = (int)module->getType();

        // Comparing first avoids an undo step that changes nothing. The edit comes before the
        // export, which reads the same patch.
        if ((type == macroType || type == luaScriptType) && infoOf(*module) != description)
            actions.performAction(makeSetModuleInfoAction(patch, module->getId(), description), false);
    }

    const auto message = exportFragmentToFile(patch, selection, hasLane, playlist, file, description);
    // Stored whether or not the write succeeded. The description is not stored here; it arrives
    // through descriptionChosen().
    lastSelection = selection;
    return message;
}

void Export::operatorRemoved(Operator* op)
{
    // After an export of 3 and 5, removing 3 leaves {5} and the texts stay; removing 5 empties the
    // set and clears them. An id outside the set erases nothing and returns, so a description
    // confirmed before any export survives unrelated removals.
    if (op == nullptr || lastSelection.erase(op->getId()) == 0 || !lastSelection.empty())
        return;

    lastDescription = {};
    lastPath = {};
}

bool Export::overlapsLastExport(const std::set<int>& selection) const
{
    // One shared id is enough: {5, 9} overlaps a last export of {3, 5}. An empty selection never
    // overlaps.
    return std::any_of(selection.begin(), selection.end(),
                       [this](int id) { return lastSelection.count(id) != 0; });
}

Operator* Export::findSingleModule(const std::set<int>& selection) const
{
    // Null stands for none, several, or a single id that finds no operator; callers treat these
    // alike.
    return selection.size() == 1 ? patch.findOperator(*selection.begin()) : nullptr;
}

} // namespace module
