/*
 * Turns a selection of modules into one XML document and, on request, stores it in a file.
 * writeFragment works in a fixed order: it unites the bounds of the selected modules, writes the
 * modules as a tree through Writer, then adds the cables. The cables come last because they are
 * chosen by the ids that Writer gathered in written. A selected module inside a selected macro is
 * left out of the first two steps, since the macro already stands for it. exportFragmentToFile
 * runs all this and turns exceptions into a text for the user.
 */
#include "library/FragmentWriter.h"

#include "foundation/files/ReplaceWhole.h"
#include "foundation/files/XmlHelpers.h"
#include "foundation/text/ScopedCLocale.h"
#include "patch/Patch.h"
#include "patch/operators/Operator.h"
#include "patch/operators/OperatorList.h"
#include "patterns/Playlist.h"
#include "values/attributes/AreaAttribute.h"

#include <optional>
#include <stdexcept>

namespace module
{
namespace
{
// Unlike juce::Rectangle::getUnion, an empty rectangle still counts with its position.
void unite(std::optional<juce::Rectangle<int>>& area, juce::Rectangle<int> bounds)
{
    // The first rectangle is taken as it is; starting from a zero rectangle would stretch the
    // result to the origin.
    if (!area.has_value())
    {
        area = bounds;
        return;
    }

    const auto left = juce::jmin(area->getX(), bounds.getX());
    const auto top = juce::jmin(area->getY(), bounds.getY());
    const auto right = juce::jmax(area->getRight(), bounds.getRight());
    const auto bottom = juce::jmax(area->getBottom(), bounds.getBottom());
    // Works on edges, not sizes: (10, 10, 20, 20) with (50, 0, 10, 10) gives left 10, top 0, right
    // 60, bottom 30, so the result is (10, 0, 50, 30).
    area = juce::Rectangle<int>(left, top, right - left, bottom - top);
}

void addArea(juce::XmlElement& root, const char* tag, juce::Rectangle<int> area)
{
    auto* element = root.createNewChildElement(tag);
    xml::addChildText(*element, "X", area.getX());
    xml::addChildText(*element, "Y", area.getY());
    xml::addChildText(*element, "Width", area.getWidth());
    xml::addChildText(*element, "Height", area.getHeight());
}

// A module whose macro (at any depth) is selected is written inside that macro already.
bool isInsideSelectedMacro(const Operator& op, const std::set<int>& selection)
{
    // Starts at the parent: a selected module must not count as inside itself, or nothing selected
    // would be written.
    for (auto* level = op.getParent(); level != nullptr; level = level->getParent())
        if (selection.count(level->getId()) != 0)
            return true;

    return false;
}

// Starts at the module itself and climbs to the top level; one hidden macro on the way is enough
// to make the answer false.
bool isShownOnPanelWithItsMacros(Operator& op)
{
    for (auto* level = &op; level != nullptr; level = level->getParent())
        if (!level->isShownOnPanel())
            return false;

    return true;
}

// Keeps references to the lane query and the playlist, so both must outlive it.
class Writer
{
public:
    Writer(const LaneQuery& l, const pattern::Playlist& p) : hasLane(l), playlist(p) {}

    void addModule(Operator& op, juce::XmlElement& parent)
    {
        const int id = op.getId();
        auto* module = parent.createNewChildElement("Module");
        // An empty query counts as "no lane"; calling an empty std::function would throw.
        module->setAttribute("HasLane", hasLane != nullptr && hasLane(id) ? "true" : "false");
        module->setAttribute("HasPlayColumn", playlist.containsColumn(id) ? "true" : "false");
        module->setAttribute("Id", id);
        module->setAttribute("Type", (int)op.getType());
        op.savePersistables(*module, true);

        if (playlist.containsColumn(id))
            playlist.saveColumnCells(id, *module);

        // Children register here too through the recursion, which is what lets cables inside a
        // written macro pass the later test.
        written.insert(id);

        // Children become elements nested in their macro's element. Operators that answer null for
        // their children end the recursion.
        if (auto* children = op.getChildren())
            for (int i = 0; i < children->size(); ++i)
                addModule(*children->get(i), *module);
    }

    std::set<int> written;

private:
    const LaneQuery& hasLane;
    const pattern::Playlist& playlist;
};

} // namespace

WrittenFragment writeFragment(Patch& patch, const std::set<int>& selection, const LaneQuery& hasLane,
                              const pattern::Playlist& playlist, const juce::String& info)
{
    // Must stand before anything is formatted and last until the text is made, so that numbers do
    // not follow the user's locale.
    text::ScopedCLocale numbers;

    juce::XmlElement root("Fragment");
    xml::addChildText(root, "Version", "1");
    xml::addChildText(root, "Info", info);
    xml::addChildText(root, "AppVersion", "0.10.5");

    std::optional<juce::Rectangle<int>> graphArea, panelArea;

    for (int id : selection)
    {
        auto* op = patch.findOperator(id);

        // Unknown ids are skipped. Modules inside a selected macro add nothing to the areas, since
        // the macro's own bounds count instead.
        if (op == nullptr || isInsideSelectedMacro(*op, selection))
            continue;

        if (auto* bounds = op->getGraphBounds())
            unite(graphArea, bounds->getBounds());

        if (auto* panelBounds = op->getPanelBounds();
            panelBounds != nullptr && isShownOnPanelWithItsMacros(*op))
            unite(panelArea, panelBounds->getBounds());
    }

    WrittenFragment result;
    // Without any graph bounds an all-zero GraphArea is still written, while PanelArea is left out
    // when no module contributes to it.
    result.graphArea = graphArea.value_or(juce::Rectangle<int>());
    addArea(root, "GraphArea", result.graphArea);

    if (panelArea.has_value())
    {
        result.panelArea = *panelArea;
        addArea(root, "PanelArea", result.panelArea);
    }

    Writer writer(hasLane, playlist);

    // Walks the patch and not the set, so the root modules appear in the patch's order instead of
    // by ascending id.
    for (auto* op : patch.getAllOperators())
        if (selection.count(op->getId()) != 0 && !isInsideSelectedMacro(*op, selection))
            writer.addModule(*op, root);

    // Both ends must have been written; a cable with one end outside is dropped. Cables go under
    // the root even when they run inside a macro. The root element takes ownership of the released
    // pointer and deletes it.
    for (auto& cable : patch.getCables())
        if (writer.written.count(cable.getSourceId()) != 0 &&
            writer.written.count(cable.getDestinationId()) != 0)
            root.addChildElement(cable.toXml(patch.getCableConfig(cable)).release());

    result.text = xml::toDocumentText(root, juce::XmlElement::TextFormat().singleLine());
    return result;
}

juce::String exportFragmentToFile(Patch& patch, const std::set<int>& selection, const LaneQuery& hasLane,
                                  const pattern::Playlist& playlist, const juce::File& file,
                                  const juce::String& description)
{
    try
    {
        // The local keeps the text alive while its raw UTF-8 pointer is in use; the byte count
        // leaves out the terminating zero.
        const auto fragment = writeFragment(patch, selection, hasLane, playlist, description);

        // The old file stays whole until the new one is complete.
        if (!filesystem::replaceWhole(file, fragment.text.toRawUTF8(), fragment.text.getNumBytesAsUTF8()))
            throw std::runtime_error("the requested output file could not be created");

        return {};
    }
    catch (const std::exception& e)
    {
        // Reached by failures in building the document as well as in replacing the file, so
        // callers have one text to show in either case.
        return "Module(s) could not be exported because " + juce::String(e.what()) + ".";
    }
}

} // namespace module
