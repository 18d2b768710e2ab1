/*
 * Turns the patch's modules and cables into XML and back. Saving walks the operator lists
 * recursively, nesting the modules of a macro inside its own element, and then writes the cables
 * as one flat list on the section itself. Loading takes the modules first, because cables refer to
 * them by id, and records what it added, so that a refusal or an exception can take those
 * additions out in reverse order. Change listeners are told only after a load has succeeded.
 */
#include "patch/Patch.h"
#include "patch/operators/Initialiser.h"
#include "patch/operators/Operator.h"

#include <stdexcept>

namespace
{

// A missing child reads as 0, and so does text that does not begin with a number.
int readInt(const juce::XmlElement& parent, const char* tag)
{
    auto* child = parent.getChildByName(tag);
    return child != nullptr ? child->getAllSubText().trim().getIntValue() : 0;
}

void addInt(juce::XmlElement& parent, const char* tag, int value)
{
    parent.createNewChildElement(tag)->addTextElement(juce::String(value));
}

} // namespace

namespace patch
{

std::unique_ptr<juce::XmlElement> CableId::toXml(const CableConfig& config) const
{
    auto element = std::make_unique<juce::XmlElement>("Cable");
    addInt(*element, "FromId", sourceId);
    addInt(*element, "FromParamId", outlet);
    addInt(*element, "ToId", destinationId);
    addInt(*element, "ToParamId", inlet);
    addInt(*element, "Type", kind);

    // An automatic route writes no "Nodes", so points it still holds are not saved. A manual route
    // without points writes an empty "Nodes", whose presence alone makes it manual when read back.
    if (config.isAutomatic())
        return element;

    auto* nodes = element->createNewChildElement("Nodes");

    for (auto& point : config.getPointsRef())
    {
        auto* at = nodes->createNewChildElement("At");
        at->setAttribute("X", point.x);
        at->setAttribute("Y", point.y);
    }

    return element;
}

std::pair<CableId, CableConfig> readCable(const juce::XmlElement& element)
{
    if (!element.hasTagName("Cable"))
        throw std::runtime_error("Cable description is not correct.");

    const int destination = readInt(element, "ToId");
    const int inlet = readInt(element, "ToParamId");
    const int source = readInt(element, "FromId");
    const int outlet = readInt(element, "FromParamId");
    const int kind = readInt(element, "Type");

    CableConfig config;

    if (auto* nodes = element.getChildByName("Nodes"))
    {
        CableConfig::Points points;

        for (auto* at : nodes->getChildWithTagNameIterator("At"))
            points.emplace_back(at->getIntAttribute("X"), at->getIntAttribute("Y"));

        // Has to come before setPoints, because switching to manual empties the points.
        config.setAutomatic(false);
        config.setPoints(points);
    }

    return {CableId(source, outlet, destination, inlet, kind), config};
}

} // namespace patch

//==============================================================================
/**
    One load of the patch section. Everything it adds is remembered, so that a
    refused document takes it all out again and leaves the patch as it was.
*/
class PatchLoader
{
public:
    explicit PatchLoader(Patch& patch) : patch(patch), previousNextId(patch.nextId.load()) {}

    bool load(const juce::XmlElement& element)
    {
        // Numbering restarts for the document; the earlier value was taken at construction, before
        // this line, so that rollBack can restore it.
        patch.nextId.store(1, std::memory_order_seq_cst);

        try
        {
            if (loadModules(element, 0, 0) && loadCables(element))
            {
                patch.refusalReason.clear();
                return true;
            }
        }
        catch (...)
        {
            rollBack();
            throw;
        }

        rollBack();
        return false;
    }

private:
    // Works depth first. A module exists before its children are read, since they find it through
    // parentId, and its postCreate runs after theirs: for macro 5 holding 6 and 7, creation goes
    // 5, 6, 7 and postCreate 6, 7, 5.
    bool loadModules(const juce::XmlElement& element, int parentId, int depth)
    {
        for (auto* module : element.getChildWithTagNameIterator("Module"))
        {
            // A "Module" inside anything but a macro, or nested deeper than any
            // patch is built, is refused rather than followed.
            if (depth > Patch::maxNestingDepth)
                return refuse("modules are nested more than " + juce::String(Patch::maxNestingDepth) +
                              " levels deep");

            // Reached only when there is a child module, so a non-macro without any passes. Parent
            // 0 is the root level, which has no operator to look up.
            if (parentId != 0 && patch.findOperator(parentId)->getChildren() == nullptr)
                return refuse("module " + juce::String(parentId) + " holds modules but is not a macro");

            const int id = module->getIntAttribute("Id");
            const int type = module->getIntAttribute("Type");
            std::shared_ptr<const module::Initialiser> state = module::makeXmlStateInitialiser(module, false);

            // A missing "Id" reads as 0 and is refused here. Ids that were in the patch before the
            // load count as repeated too.
            if (id <= 0 || patch.findOperator(id) != nullptr)
                return refuse("module id " + juce::String(id) + " is repeated or not positive");

            auto* op = patch.createOperator(id, patch.nextSerial(), type, parentId, -1, 0, 0, state);

            if (op == nullptr)
                return refuse("module " + juce::String(id) + " of type " + juce::String(type) +
                              " could not be made: the type is unknown or its state was refused");

            // Recorded before its children are loaded, so that a failure further down removes this
            // module as well.
            created.push_back(op);

            if (!loadModules(*module, id, depth + 1))
                return false;

            op->postCreate();
        }

        return true;
    }

    bool loadCables(const juce::XmlElement& element)
    {
        for (auto* cableElement : element.getChildWithTagNameIterator("Cable"))
        {
            auto [cable, config] = patch::readCable(*cableElement);

            // Refuses a repeated cable in either form as well as an invalid one.
            if (!patch.addCable(cable, config))
                return refuse("the cable from module " + juce::String(cable.getSourceId()) + " outlet " +
                              juce::String(cable.getOutlet()) + " to module " +
                              juce::String(cable.getDestinationId()) + " inlet " +
                              juce::String(cable.getInlet()) + " is invalid or repeated");

            // Kept in module form, the form the patch stores, whichever form the document used.
            addedCables.push_back(patch.toModuleForm(cable));
        }

        return true;
    }

    // Returns false so that a check can give its reason and stop in one statement; outer levels
    // pass the false on and leave the reason as it is.
    bool refuse(const juce::String& reason)
    {
        patch.refusalReason = reason;
        return false;
    }

    // Cables go before the operators they join, and inner modules before their macro. Deleting a
    // macro first could take its children with it and leave their pointers in the list dangling.
    void rollBack()
    {
        for (auto it = addedCables.rbegin(); it != addedCables.rend(); ++it)
            patch.removeCable(*it);

        for (auto it = created.rbegin(); it != created.rend(); ++it)
            patch.deleteOperator((*it)->getId());

        patch.nextId.store(previousNextId, std::memory_order_seq_cst);
    }

    Patch& patch;
    const int previousNextId;
    std::vector<Operator*> created;
    std::vector<patch::CableId> addedCables;
};

bool Patch::doLoad(const juce::XmlElement& element)
{
    if (!PatchLoader(*this).load(element))
        return false;

    broadcast();
    return true;
}

static void saveLevel(const OperatorList& level, juce::XmlElement& element)
{
    for (auto* op : level)
    {
        auto* module = new juce::XmlElement("Module");
        // The parent element takes ownership here, so the raw pointer needs no delete.
        element.addChildElement(module);
        module->setAttribute("Id", op->getId());
        module->setAttribute("Type", op->getType());
        op->savePersistables(*module, false);

        if (auto* children = op->getChildren(); children != nullptr && children->size() > 0)
            saveLevel(*children, *module);
    }
}

bool Patch::doSave(juce::XmlElement& element)
{
    saveLevel(rootOperators, element);

    for (auto& cable : cables)
    {
        // The route is looked up under the same form that is written, so the two belong together.
        auto stored = toModuleForm(cable);
        element.addChildElement(stored.toXml(getCableConfig(stored)).release());
    }

    return true;
}
