/*
 * Imports a fragment document into a patch as one action and reports the outcome. The text is
 * parsed, the shifts of the graph and panel areas are worked out, makeFragmentAction builds the
 * whole edit, and the ActionHandler performs it before the selections change. Failures are raised
 * as exceptions inside one try block, so the log line, the alert and the empty result come from a
 * single handler.
 */
#include "library/FragmentImport.h"

#include "foundation/files/OutsideXml.h"
#include "foundation/logging/LogFile.h"
#include "foundation/undo/ActionHandler.h"
#include "foundation/undo/CompoundAction.h"
#include "library/FragmentReader.h"
#include "library/FreeSpot.h"
#include "library/LibraryGui.h"
#include "patch/Patch.h"
#include "patch/operators/OperatorSelection.h"

#include <stdexcept>

namespace module
{

// With no library GUI installed, nothing is shown.
void showFailureAlert(const juce::String& message)
{
    if (auto* gui = library::LibraryGui::get())
        gui->showWarning(message);
}

bool isFragmentFileTooLarge(const juce::File& file)
{
    return file.getSize() > maxFragmentBytes;
}

InsertResult importFragment(const juce::String& documentText, int parentId, const Placement& placement,
                            Patch& patch, arrange::Lanes& lanes, pattern::Playlist& playlist,
                            ActionHandler& actions, OperatorSelection& selection, SelectedCables& cables,
                            const FailureAlert& alert, const juce::String& documentName,
                            const RefusalLog& log)
{
    try
    {
        const auto root = xml::parseOutsideDocument(documentText);
        if (root == nullptr)
            throw std::runtime_error("the file cannot be read");

        const auto graphArea = readGraphArea(root.get());
        const auto graphTarget =
            placement.hasGraphPosition
                ? juce::Point<int>(placement.graphX, placement.graphY)
                : findFreeGraphSpot(patch, parentId, {10, 10, graphArea.getWidth(), graphArea.getHeight()})
                      .getPosition();
        // The shift applied to every top-level module, which keeps their places relative to each
        // other. An area at (200, 50) with the target (10, 10) gives (-190, -40).
        const auto graphOffset = graphTarget - graphArea.getPosition();

        InsertResult result;
        juce::Point<int> panelOffset;

        if (hasPanelArea(*root))
        {
            const auto panelArea = readPanelArea(root.get());
            const auto panelTarget =
                placement.hasPanelPosition
                    ? juce::Point<int>(placement.panelX, placement.panelY)
                    : findFreePanelSpot(patch, parentId,
                                        {10, 10, panelArea.getWidth(), panelArea.getHeight()})
                          .getPosition();
            panelOffset = panelTarget - panelArea.getPosition();
            result.hasPanelArea = true;
            result.panelArea = panelArea.withPosition(panelTarget);
        }
        else if (placement.onPanel)
        {
            throw std::runtime_error(
                "it does not have any visual components. Import the file directly into the graph instead.");
        }

        std::set<int> newIds;
        std::set<patch::CableId> newCables;
        auto action = makeFragmentAction(*root, patch, lanes, playlist, parentId, graphOffset.x,
                                         graphOffset.y, panelOffset.x, panelOffset.y, newIds, newCables);

        // Up to here the edit has only been built, so the earlier throws happen before anything is
        // performed. The selections below are touched only after success, as they need modules and
        // cables that exist.
        if (!actions.performAction(action, false))
            throw std::runtime_error("one or more modules within the fragment could not be created");

        cables.setSelection(std::set<patch::CableId>());
        selection.setSelection(std::vector<int>(newIds.begin(), newIds.end()));

        // The new cables come in stored form, while the selection is given the form that
        // toMacroForm answers. Cables that map to the same form are selected once.
        std::set<patch::CableId> drawn;
        for (const auto& cable : newCables)
            drawn.insert(patch.toMacroForm(cable));
        cables.setSelection(drawn);

        result.inserted = true;
        result.graphArea = graphArea.withPosition(graphTarget);
        return result;
    }
    catch (const std::exception& e)
    {
        const auto message = "Fragment could not be instantiated because " + juce::String(e.what()) + ".";
        // The document name or the reason may hold line breaks. Each carriage return or line feed
        // becomes one space, so a refusal stays on a single log line.
        const auto line =
            ("Fragment" + (documentName.isNotEmpty() ? " \"" + documentName + "\"" : juce::String()) +
             " refused: " + message)
                .replaceCharacters("\r\n", "  ");
        // A log given by the caller replaces the program's own, which is skipped when no instance
        // exists.
        if (log != nullptr)
            log(line);
        else if (auto* file = logging::LogFile::getInstance())
            file->write(line);

        if (alert != nullptr)
            alert(message);
        else
            showFailureAlert(message);
        return {};
    }
}

} // namespace module
