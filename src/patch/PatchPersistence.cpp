#include "patch/operators/Initialiser.h"
#include "patch/operators/Operator.h"
#include "patch/Patch.h"

#include <stdexcept>

namespace
{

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
        patch.nextId.store(1, std::memory_order_seq_cst);

        try
        {
            if (loadModules(element, 0, 0) && loadCables(element))
                return true;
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
    bool loadModules(const juce::XmlElement& element, int parentId, int depth)
    {
        for (auto* module : element.getChildWithTagNameIterator("Module"))
        {
            // A "Module" inside anything but a macro, or nested deeper than any
            // patch is built, is refused rather than followed.
            if (depth > Patch::maxNestingDepth)
                return false;

            if (parentId != 0 && patch.findOperator(parentId)->getChildren() == nullptr)
                return false;

            const int id = module->getIntAttribute("Id");
            const int type = module->getIntAttribute("Type");
            std::shared_ptr<const module::Initialiser> state = module::makeXmlStateInitialiser(module, false);

            auto* op = patch.createOperator(id, patch.nextSerial(), type, parentId, -1, 0, 0, state);

            if (op == nullptr)
                return false;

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
                return false;

            addedCables.push_back(patch.toModuleForm(cable));
        }

        return true;
    }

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
        auto stored = toModuleForm(cable);
        element.addChildElement(stored.toXml(getCableConfig(stored)).release());
    }

    return true;
}
