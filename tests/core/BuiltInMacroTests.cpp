/*
 * Runs the built-in library through a real core. One helper builds a patch of a MIDI input, the
 * transpose macro and a MIDI output, plays a note through it and returns the resulting events as
 * text, which a table of cases compares with the expected notes. The helper finishes its operators
 * and cables before it rebuilds the runtime snapshot, prepares the rig and processes blocks. A
 * separate test opens the editor and checks that its library lists a fragment placed in the user's
 * folder beforehand.
 */
#include "BlockProcessingRig.h"
#include "CoreRig.h"
#include "foundation/files/FileSystemImpl.h"
#include "foundation/undo/AbstractAction.h"
#include "foundation/undo/ActionHandler.h"
#include "library/Library.h"
#include "library/LibraryAddress.h"
#include "operators/MidiInputOperator.h"
#include "operators/MidiOutputOperator.h"
#include "operators/panel/ConstantTypeOperator.h"
#include "patch/Patch.h"
#include "patch/cables/CableId.h"
#include "patch/operators/Operator.h"
#include "patch/operators/OperatorList.h"
#include "patch/operators/OperatorSelection.h"
#include "root/EditorState.h"
#include "support/TempFolder.h"
#include "ui/window/UIEditor.h"
#include "values/attributes/AttrString.h"
#include "values/attributes/MidiDeviceAttribute.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
using Msg = juce::MidiMessage;

// Performs an action at once and keeps no history, so the inserted macro is already in the patch
// when instantiateFragment returns.
struct PerformingActions : ActionHandler
{
    bool performAction(std::shared_ptr<AbstractAction> action, bool) override { return action->perform(); }
    void addToHistory(std::shared_ptr<AbstractAction>, bool) override {}
};

// Looks at direct children only and returns the first match in list order. The result is null when
// the operator has no child list or no child of that type, so callers check it before use.
Operator* childOfType(Operator& macro, int type)
{
    if (auto* children = macro.getChildren())
        for (auto* op : *children)
            if ((int)op->getType() == type)
                return op;
    return nullptr;
}

// Takes a fresh id and serial from the patch on each call, so several operators can be made in a
// row without a clash.
Operator* create(Patch& patch, int type, int y)
{
    return patch.createAndActivateOperator(patch.nextFreeId(), patch.nextSerial(), type, 0, -1, 0, y,
                                           nullptr);
}

/** The notes that come out of the host's MIDI input, the library's "transpose" and the host's output, the
    macro's "semitones" fed by a data module holding the amount (unconnected without one). */
juce::String transposed(int key, std::optional<juce::String> amount)
{
    BlockRig rig;
    auto& parts = rig.core->getDocumentParts();
    auto& patch = parts.getPatch();
    auto* input = dynamic_cast<MidiInputOperator*>(create(patch, MidiInputOperator::typeId, 0));
    auto* output = dynamic_cast<MidiOutputOperator*>(create(patch, 7, 200));
    // The ASSERT macros of GoogleTest need a function that returns void. Here an EXPECT records
    // the failure and the test below it returns an empty string before a null pointer is used.
    EXPECT_TRUE(input != nullptr && output != nullptr);
    if (input == nullptr || output == nullptr)
        return {};
    input->getDeviceAttribute().setValue("Host");
    output->getDeviceAttribute().setValue("Host");

    testsupport::TempFolder home;
    auto library = library::createLibrary(home.get().getFullPathName());
    auto* transpose = library::findFragment(*library, "lib://Library/Built-in/MIDI%20Process/transpose");
    EXPECT_NE(transpose, nullptr);

    PerformingActions actions;
    auto& editor = rig.core->getEditorState();
    // The height of 100 puts the macro between the input at 0 and the output at 200.
    module::Placement placement;
    placement.hasGraphPosition = true;
    placement.graphY = 100;
    const auto result =
        library::instantiateFragment(transpose, placement, patch, parts.getLanes(), parts.getPlaylist(), 0,
                                     actions, editor.getOperatorSelection(), editor.getSelectedCables(),
                                     [](const juce::String& message) { ADD_FAILURE() << message; });
    EXPECT_TRUE(result.inserted);
    if (!result.inserted)
        return {};

    // Insertion leaves the new macro selected, so the first selected id is the way to find it in
    // the patch.
    auto& macro = *patch.findOperator(editor.getOperatorSelection().getSelectionSubject().front());
    auto* midiIn = childOfType(macro, 17);
    auto* midiOut = childOfType(macro, 18);
    auto* semitones = childOfType(macro, 15);
    EXPECT_TRUE(midiIn != nullptr && midiOut != nullptr && semitones != nullptr);
    if (midiIn == nullptr || midiOut == nullptr || semitones == nullptr)
        return {};

    // Cables that enter or leave a macro are stored against its inner inlet and outlet modules.
    EXPECT_TRUE(patch.addCable(patch::CableId(input->getId(), 0, midiIn->getId(), 0, 1)));
    EXPECT_TRUE(patch.addCable(patch::CableId(midiOut->getId(), 0, output->getId(), 0, 1)));
    // Without an amount neither the data module nor its cable is made, and the macro runs on what
    // its open inlet gives.
    if (amount)
    {
        auto* data = dynamic_cast<ConstantTypeOperator*>(create(patch, ConstantTypeOperator::typeId, 0));
        data->getValueText().setValue(*amount);
        EXPECT_TRUE(patch.addCable(patch::CableId(data->getId(), 0, semitones->getId(), 0, 0)));
    }
    parts.rebuildRuntimeSnapshot();
    rig.prepare(512);
    rig.process(512); // the amount is sent at the first tick
    // Empties the buffer, so that the text returned below describes only the second block.
    rig.midi.clear();

    // Samples 100 and 300 both lie inside the 512-sample block, so a single process call yields
    // the note-on and its note-off.
    rig.midi.addEvent(Msg::noteOn(1, key, (juce::uint8)100), 100);
    rig.midi.addEvent(Msg::noteOff(1, key), 300);
    juce::StringArray notes;
    for (const auto metadata : rig.process(512))
        notes.add(metadata.getMessage().getDescription());
    return notes.joinIntoString(", ");
}

// The note-off is compared as well, because one left at the old key would never end the moved
// note. Key 62 is D3 in JUCE's naming: 62 + 7 = 69 is A3, 62 - 12 = 50 is D2, and an unconnected
// inlet leaves D3 as it is.
TEST(BuiltInMacros, TransposeMovesEachNoteAndItsNoteOffByTheSemitonesItIsGiven)
{
    struct Case
    {
        int key;
        std::optional<juce::String> amount;
        const char* notes;
    };

    for (const auto& c :
         {Case{62, std::nullopt, "Note on D3 Velocity 100 Channel 1, Note off D3 Velocity 0 Channel 1"},
          Case{62, "7", "Note on A3 Velocity 100 Channel 1, Note off A3 Velocity 0 Channel 1"},
          Case{62, "-12", "Note on D2 Velocity 100 Channel 1, Note off D2 Velocity 0 Channel 1"}})
    {
        SCOPED_TRACE(c.amount.value_or("unconnected"));
        EXPECT_EQ(transposed(c.key, c.amount), c.notes);
    }
}

} // namespace

// Writes the fragment before the editor is created, so the file is already there when the library
// is built.
TEST(BuiltInMacros, TheEditorBuildsTheLibraryOverTheUsersFragmentsFolder)
{
    juce::ScopedJuceInitialiser_GUI juce;
    auto core = corerig::makeCore(juce::AudioProcessor::wrapperType_Standalone);
    const juce::File fragments(core->getFileSystem()->getFolder("Fragments"));
    ASSERT_TRUE(fragments.isDirectory());
    const auto mine = fragments.getChildFile("Mine.frag");
    ASSERT_TRUE(
        mine.replaceWithText("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Fragment><Version>1</Version>"
                             "<Info>mine</Info></Fragment>"));

    std::unique_ptr<juce::AudioProcessorEditor> window(core->createEditorIfNeeded());
    auto* editor = dynamic_cast<UIEditor*>(window.get());
    ASSERT_NE(editor, nullptr);
    auto& library = editor->getLibrary();
    ASSERT_EQ(library.getNumFolders(), 2);
    EXPECT_EQ(library.getFolder(0)->getName(), "Built-in");
    ASSERT_EQ(library.getFolder(1)->getName(), "External");
    // A count of one holds only while Mine.frag is the sole fragment in the folder.
    ASSERT_EQ(library.getFolder(1)->getNumFragments(), 1);
    EXPECT_EQ(library.getFolder(1)->getFragment(0)->getDescription(), "mine");
    // Closes the editor first, so the file is removed only when no window is showing the library.
    window.reset();
    mine.deleteFile();
}
