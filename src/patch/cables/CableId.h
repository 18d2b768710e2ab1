#pragma once

#include <memory>
#include <tuple>
#include <utility>

namespace juce
{
class XmlElement;
}

namespace patch
{

class CableConfig;

/**
    A cable of the patch by value: source operator id, outlet key, destination
    operator id, inlet key and kind (the pin type both ends share: 0 data,
    1 MIDI, 2 memory). Compared field by field in that order.

    The patch stores cables in module form: a cable that enters or leaves a macro
    names the macro's inner inlet or outlet module with pin key 0 (see
    Patch::toModuleForm and Patch::toMacroForm).
*/
class CableId
{
public:
    CableId() = default;
    CableId(int sourceId, int outlet, int destinationId, int inlet, int kind) noexcept
        : sourceId(sourceId), outlet(outlet), destinationId(destinationId), inlet(inlet), kind(kind)
    {
    }

    int getSourceId() const noexcept { return sourceId; }
    int getOutlet() const noexcept { return outlet; }
    int getDestinationId() const noexcept { return destinationId; }
    int getInlet() const noexcept { return inlet; }
    int getKind() const noexcept { return kind; }

    void setSourceId(int newId) noexcept { sourceId = newId; }
    void setOutlet(int newOutlet) noexcept { outlet = newOutlet; }
    void setDestinationId(int newId) noexcept { destinationId = newId; }
    void setInlet(int newInlet) noexcept { inlet = newInlet; }

    /** A new "Cable" element with the five numbers and, for a manual route, its "Nodes". */
    std::unique_ptr<juce::XmlElement> toXml(const CableConfig& config) const;

    bool operator==(const CableId& other) const noexcept { return tie() == other.tie(); }
    bool operator!=(const CableId& other) const noexcept { return !operator==(other); }
    bool operator<(const CableId& other) const noexcept { return tie() < other.tie(); }

private:
    std::tuple<int, int, int, int, int> tie() const noexcept
    {
        return std::make_tuple(sourceId, outlet, destinationId, inlet, kind);
    }

    int sourceId = 0;
    int outlet = 0;
    int destinationId = 0;
    int inlet = 0;
    int kind = 0;
};

/**
    Reads a "Cable" element: the five numbers (missing ones read 0) and the route,
    manual when a "Nodes" child exists. Throws std::runtime_error
    "Cable description is not correct." for an element of another tag.
*/
std::pair<CableId, CableConfig> readCable(const juce::XmlElement& element);

} // namespace patch
