/*
 * Backs two drop-down rows that store the chosen MIDI source or target as text in an attribute.
 * getItems() builds the list afresh and keeps a copy; getSelectedItem() and setSelectedItem()
 * translate between ids and text through what was kept, so an id has a meaning only for the list
 * built last. A choice is handed to the ActionHandler, and the row hears of the new value through
 * the relay that watches the attribute.
 */
#include "ui/sheets/mixer/MidiPickers.h"

#include "core/WrapperType.h"
#include "foundation/undo/ActionHandler.h"
#include "hosting/mixer/Mixer.h"
#include "hosting/mixer/Track.h"
#include "values/actions/SetValueAction.h"
#include "values/attributes/TypedAttributes.h"

namespace
{
constexpr int standaloneWrapper = 7;

bool runsAsPlugin()
{
    return getProgramWrapperType() != standaloneWrapper;
}

/** The first plain item, depth first, that the predicate accepts; null for none. */
const DropDown::Item* findPlain(const std::vector<DropDown::Item>& items,
                                const std::function<bool(const DropDown::Item&)>& accept)
{
    // A sub-menu is searched in place, before the items after it; headings and separators never
    // match. The pointer leads into the caller's vector and dies with its next change.
    for (auto& item : items)
    {
        if (item.kind == DropDown::Item::plain && accept(item))
            return &item;
        if (item.kind == DropDown::Item::subMenuKind)
            if (auto* found = findPlain(item.subItems, accept))
                return found;
    }
    return nullptr;
}
} // namespace

// accessor is declared before attribute in the class, so it already holds the pointer when
// attribute is bound through it.
MidiInputController::MidiInputController(ActionHandler& handler, std::shared_ptr<Accessor<AttrString>> access,
                                         MidiDeviceNames devices)
    : handler(handler), accessor(std::move(access)), attribute(*accessor->get()), devices(std::move(devices))
{
    relay.add(attribute);
}

std::vector<DropDown::Item> MidiInputController::getItems()
{
    items.clear();
    items.push_back(DropDown::Item::item(1, "None"));
    // With devices A and B the plug-in numbers Host 2, A 3, B 4, but standalone A is 2 and B 3.
    int next = 2;
    if (runsAsPlugin())
        items.push_back(DropDown::Item::item(next++, "Host"));
    items.push_back(DropDown::Item::separator());
    auto menu = DropDown::Item::subMenu("Devices");
    if (devices)
        for (auto& name : devices())
            menu.subItems.push_back(DropDown::Item::item(next++, name));
    items.push_back(std::move(menu));
    return items;
}

int MidiInputController::getSelectedItem() const
{
    // Before the first getItems() the kept list is empty and the answer is 0, an id no choice
    // carries.
    const auto text = attribute.getValue();
    auto* found = findPlain(items, [&text](const DropDown::Item& item) { return item.text == text; });
    return found != nullptr ? found->id : 0;
}

void MidiInputController::setSelectedItem(int id)
{
    // An id can arrive before the list was ever asked for; without this it would match nothing and
    // be dropped.
    if (items.empty())
        getItems();
    auto* found = findPlain(items, [id](const DropDown::Item& item) { return item.id == id; });
    if (found == nullptr || found->text.isEmpty())
        return;
    handler.performAction(attribute::SetValueAction<AttrString>::make(attribute.getValue(), found->text, accessor),
                          false);
}

//==============================================================================
MidiOutputController::MidiOutputController(ActionHandler& handler, mixer::Mixer& mixer,
                                           std::shared_ptr<Accessor<AttrString>> access, MidiDeviceNames devices,
                                           Broadcaster* operatorChanges)
    : handler(handler), mixer(mixer), accessor(std::move(access)), attribute(*accessor->get()),
      devices(std::move(devices)), operatorChanges(operatorChanges)
{
    relay.add(attribute);
    if (operatorChanges != nullptr)
        operatorChanges->addListener(this);
    // Fills entries at once, so the selection can be looked up before the first getItems().
    rebuild();
}

MidiOutputController::~MidiOutputController()
{
    if (operatorChanges != nullptr)
        operatorChanges->removeListener(this);
}

void MidiOutputController::rebuild()
{
    entries.clear();
    items.clear();
    auto add = [this](std::vector<DropDown::Item>& into, const juce::String& value, const juce::String& text) {
        // The id is read before the entry is added and so equals its index, across sub-menus too:
        // None 0, Host 1, one track 2, one device 3.
        into.push_back(DropDown::Item::item((int)entries.size(), text));
        entries.emplace_back(value, text);
    };

    add(items, "None", "None");
    if (runsAsPlugin())
        add(items, "Host", "Host");

    if (mixer.getNumTracks() > 0)
    {
        auto menu = DropDown::Item::subMenu("Tracks");
        for (int i = 0; i < mixer.getNumTracks(); ++i)
            if (auto* track = mixer.getTrack(i))
                add(menu.subItems, track->getIdString(), track->getName());
        items.push_back(std::move(menu));
    }

    const auto names = devices ? devices() : juce::StringArray();
    if (!names.isEmpty())
    {
        auto menu = DropDown::Item::subMenu("Devices");
        for (auto& name : names)
            add(menu.subItems, name, name);
        items.push_back(std::move(menu));
    }
}

std::vector<DropDown::Item> MidiOutputController::getItems()
{
    rebuild();
    return items;
}

int MidiOutputController::getSelectedItem() const
{
    const auto text = attribute.getValue();
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].first == text)
            return (int)i;
    // Index 0 is "None", which rebuild() adds first in every case.
    return 0;
}

void MidiOutputController::setSelectedItem(int id)
{
    if (!juce::isPositiveAndBelow(id, (int)entries.size()))
        return;
    handler.performAction(
        attribute::SetValueAction<AttrString>::make(attribute.getValue(), entries[(size_t)id].first, accessor), false);
}
