#pragma once

#include "foundation/notification/Broadcaster.h"
#include "foundation/undo/Accessor.h"
#include "values/attributes/AttributeRelay.h"
#include "widgets/properties/DropDownProperty.h"

#include <functional>
#include <memory>
#include <vector>

class ActionHandler;
class AttrString;

namespace mixer
{
class Mixer;
}

/** The names of the system's MIDI devices of one direction, asked each time a list is built. */
using MidiDeviceNames = std::function<juce::StringArray()>;

/**
    Where a MIDI input operator listens ("device"): "None" (id 1), "Host"
    (id 2, only in the plug-in), then a "Devices" sub-menu whose ids count on
    from there. The attribute keeps the chosen text, so a device that went
    away selects nothing. Each choice is one undo step. Message thread.
*/
class MidiInputController : public DropDownProperty::Controller, private AttributeRelay::Listener
{
public:
    MidiInputController(ActionHandler& handler, std::shared_ptr<Accessor<AttrString>> accessor,
                        MidiDeviceNames devices);

    std::vector<DropDown::Item> getItems() override;
    int getSelectedItem() const override;
    void setSelectedItem(int id) override;

private:
    void attributeChanged(PersistableAttribute&) override { broadcast(); }

    ActionHandler& handler;
    AttributeRelay relay{*this};
    std::shared_ptr<Accessor<AttrString>> accessor;
    AttrString& attribute;
    const MidiDeviceNames devices;
    std::vector<DropDown::Item> items;
};

/**
    Where a MIDI output operator sends ("device"): "None", "Host" (only in
    the plug-in), a "Tracks" sub-menu when the mixer has tracks (stored by
    track id), a "Devices" sub-menu when there are devices. Item ids are the
    entries' indexes; an unknown text selects "None". Each choice is one undo
    step. Message thread.
*/
class MidiOutputController : public DropDownProperty::Controller,
                             private AttributeRelay::Listener,
                             private Broadcaster::Listener
{
public:
    /** The operator's broadcaster (may be null) makes the row re-read its selection too. */
    MidiOutputController(ActionHandler& handler, mixer::Mixer& mixer, std::shared_ptr<Accessor<AttrString>> accessor,
                         MidiDeviceNames devices, Broadcaster* operatorChanges);
    ~MidiOutputController() override;

    std::vector<DropDown::Item> getItems() override;
    int getSelectedItem() const override;
    void setSelectedItem(int id) override;

private:
    void attributeChanged(PersistableAttribute&) override { broadcast(); }
    void broadcasterChanged(Broadcaster&) override { broadcast(); }
    void rebuild();

    ActionHandler& handler;
    mixer::Mixer& mixer;
    AttributeRelay relay{*this};
    std::shared_ptr<Accessor<AttrString>> accessor;
    AttrString& attribute;
    const MidiDeviceNames devices;
    Broadcaster* const operatorChanges;
    std::vector<std::pair<juce::String, juce::String>> entries;
    std::vector<DropDown::Item> items;
};
