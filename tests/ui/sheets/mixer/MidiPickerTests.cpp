/*
 * Checks the drop-down controllers that choose a MIDI input or output by reading and writing one
 * string attribute. Both map numbered list items to stored text: a device is kept by its name, a
 * track by its id string. Item ids follow the list order, so they shift with the host entry and
 * the tracks, while the stored text does not. The tests change that text, the device names or the
 * tracks, then compare the list, the selected id and the undo steps recorded.
 */
#include "ui/sheets/mixer/MidiPickers.h"

#include "hosting/mixer/MixerTestSupport.h"
#include "support/DropDownItems.h"
#include "support/RecordingEditor.h"
#include "values/attributes/SyncNotifier.h"
#include "values/attributes/TypedAttributes.h"

#include <gtest/gtest.h>

namespace
{
struct Device : Accessor<AttrString>
{
    Device() { attribute.addNotifier(std::make_unique<SyncNotifier>()); }
    AttrString* get() const override { return &attribute; }
    mutable AttrString attribute{"None"};
};

using testsupport::describeItems;

TEST(MidiPickers, TheInputListOffersTheHostOnlyInThePluginAndCountsDevicesOnFromIt)
{
    struct Case
    {
        int wrapperType;
        const char* items;
        int firstDevice;
    };
    // Wrapper type 1 adds Host at id 2, so Keys moves from id 2 to id 3.
    const Case cases[] = {
        {7, "1 None,-,Devices[2 Keys,3 Pads]", 2},
        {1, "1 None,2 Host,-,Devices[3 Keys,4 Pads]", 3},
    };
    for (auto& c : cases)
    {
        mixertest::WrappedMixerHarness h(c.wrapperType);
        testsupport::RecordingEditor editor;
        auto device = std::make_shared<Device>();
        MidiInputController input(editor, device, [] { return juce::StringArray{"Keys", "Pads"}; });

        EXPECT_EQ(describeItems(input.getItems()).joinIntoString(","), c.items);
        EXPECT_EQ(input.getSelectedItem(), 1);

        input.setSelectedItem(c.firstDevice);
        EXPECT_EQ(device->attribute.getValue(), "Keys");
        EXPECT_EQ(input.getSelectedItem(), c.firstDevice);
        EXPECT_EQ(editor.steps.size(), 1u);

        // No device has this name, so the selection becomes 0, an id that no item of the input
        // list carries.
        device->attribute.setValue("Gone");
        EXPECT_EQ(input.getSelectedItem(), 0);
    }
}

TEST(MidiPickers, TheOutputListOffersTracksOnlyWhenThereAreAndStoresTheTrackId)
{
    mixertest::WrappedMixerHarness h(7);
    testsupport::RecordingEditor editor;
    auto device = std::make_shared<Device>();
    juce::StringArray names;
    // The lambda captures names by reference, so later changes to the array show up in the next
    // getItems call.
    MidiOutputController output(
        editor, h.mixer, device, [&names] { return names; }, nullptr);

    EXPECT_EQ(describeItems(output.getItems()).joinIntoString(","), "0 None");

    names = {"Synth"};
    auto* track = h.mixer.createTrack("Bass", juce::Colours::red,
                                      *mixer::Track::parseId("0123456789abcdef0123456789abcdef"),
                                      {100, 101, 102, 103, 104, 105, 106, 107}, -1);
    EXPECT_EQ(describeItems(output.getItems()).joinIntoString(","), "0 None,Tracks[1 Bass],Devices[2 Synth]");

    output.setSelectedItem(1);
    EXPECT_EQ(device->attribute.getValue(), track->getIdString());
    EXPECT_EQ(output.getSelectedItem(), 1);
    output.setSelectedItem(2);
    EXPECT_EQ(device->attribute.getValue(), "Synth");
    EXPECT_EQ(editor.steps.size(), 2u);

    // The attribute still holds "Synth"; with no device of that name the selection falls back to
    // 0, here the id of None.
    names.clear();
    EXPECT_EQ(describeItems(output.getItems()).joinIntoString(","), "0 None,Tracks[1 Bass]");
    EXPECT_EQ(output.getSelectedItem(), 0); // the device went away
}
} // namespace
