/*
 * Keeps the owned, ordered list of timeline rows and converts it to and from XML. Each path that
 * deletes a lane tells the disposal listeners first, while the pointer is still valid. Empty slots
 * exist only for a moment inside moveLanes, so the other methods dereference entries without a
 * null check.
 */
#include "arrangement/Lanes.h"

#include "foundation/files/XmlHelpers.h"
#include "foundation/logging/LogFile.h"
#include "patterns/IntAttribute.h"

#include <algorithm>

namespace arrange
{

Lanes::~Lanes()
{
    // Has to run in the destructor body: the vector and the Disposer base are destroyed only after
    // it ends.
    disposeAll();
}

Lane* Lanes::getLane(int index) const
{
    jassert(juce::isPositiveAndBelow(index, size()));
    return juce::isPositiveAndBelow(index, size()) ? lanes[(size_t)index].get() : nullptr;
}

// Compares addresses and never dereferences the argument, which lets removeLane ask again after
// its listeners have run.
int Lanes::indexOf(const Lane* lane) const
{
    for (size_t i = 0; i < lanes.size(); ++i)
        if (lanes[i].get() == lane)
            return (int)i;

    return -1;
}

Lane* Lanes::findLane(int type, int id) const
{
    for (const auto& lane : lanes)
        if (lane->getType() == type && lane->getId() == id)
            return lane.get();

    return nullptr;
}

void Lanes::removeLane(Lane* lane)
{
    if (indexOf(lane) < 0)
        return;

    dispose(lane);

    // A listener may have changed the lanes meanwhile, so the position is looked up afresh.
    const auto index = indexOf(lane);
    // Negative when a listener has already taken the lane out; there is then nothing left to
    // erase.
    if (index >= 0)
        lanes.erase(lanes.begin() + index);
}

void Lanes::insertLane(std::unique_ptr<Lane> lane, int index)
{
    jassert(lane != nullptr);
    if (lane == nullptr)
        return;

    const auto at = juce::isPositiveAndNotGreaterThan(index, size()) ? lanes.begin() + index : lanes.end();
    lanes.insert(at, std::move(lane));
}

void Lanes::moveLanes(const std::vector<LaneKey>& keys, int index)
{
    std::vector<std::unique_ptr<Lane>> moving;

    // A key listed twice finds nothing the second time, unless another lane shares it, because the
    // emptied slot no longer matches.
    for (const auto& [type, id] : keys)
    {
        const auto found =
            std::find_if(lanes.begin(), lanes.end(),
                         [type = type, id = id](const auto& lane)
                         { return lane != nullptr && lane->getType() == type && lane->getId() == id; });

        if (found != lanes.end())
            moving.push_back(std::move(*found)); // leaves an empty slot, so positions still count it
    }

    // The index counts the old positions, as nothing has been erased yet. With lanes A B C D,
    // moving A to index 3 inserts it before D and then drops the gap, giving B C A D.
    const auto at = lanes.begin() + juce::jlimit(0, size(), index);
    lanes.insert(at, std::make_move_iterator(moving.begin()), std::make_move_iterator(moving.end()));
    lanes.erase(std::remove(lanes.begin(), lanes.end(), nullptr), lanes.end());
}

bool Lanes::doSave(juce::XmlElement& element)
{
    if (lanes.empty())
        return false;

    for (const auto& lane : lanes)
    {
        auto* laneElement = element.createNewChildElement("Lane");
        laneElement->setAttribute("Type", lane->getType());
        laneElement->setAttribute("Id", lane->getId());
        xml::addChildText(*laneElement, "Height", lane->getHeight());
    }

    return true;
}

// Appends without clearing, so the duplicate check also covers lanes that were in the list
// beforehand.
bool Lanes::doLoad(const juce::XmlElement& element)
{
    for (const auto* laneElement : element.getChildWithTagNameIterator("Lane"))
    {
        const auto type = pattern::readIntAttribute(*laneElement, "Type", 0);
        const auto id = pattern::readIntAttribute(*laneElement, "Id", 0);

        // Everything finds a lane by (type, id); a second one would be a row no edit could reach.
        if (findLane(type, id) != nullptr)
        {
            if (auto* log = logging::LogFile::getInstance())
                log->write("Lanes: dropped a second lane of type " + juce::String(type) + " and id " +
                           juce::String(id));
            continue;
        }

        lanes.push_back(std::make_unique<Lane>(
            type, id, xml::getChildDouble(*laneElement, "Height", Lane::defaultHeight)));
    }

    broadcast();
    return true;
}

void Lanes::doClear()
{
    disposeAll();
    lanes.clear();
    broadcast();
}

void Lanes::disposeAll()
{
    for (const auto& lane : lanes)
        dispose(lane.get());
}

} // namespace arrange
