/*
 * Lets pool views be driven with no real dialogs and with a sidebar built around them. A test
 * queues file choices in `answers` and sets `yes`; each dialog method stores its arguments and,
 * where it takes a callback, runs it before returning. The editor keeps undone steps so that they
 * can be performed again, and the fixture wires the desktop, editor and sidebar objects over one
 * temporary folder. The click helper hands a press and a release straight to a component.
 */
#pragma once

#include "support/PatchRig.h"
#include "support/RecordingEditor.h"
#include "support/TempFolder.h"
#include "support/WindowFixture.h"

#include "core/document/UiState.h"
#include "foundation/settings/DefaultCommands.h"
#include "foundation/settings/Dictionary.h"
#include "foundation/undo/AbstractAction.h"
#include "patch/operators/OpenModule.h"
#include "timing/pools/AudioPool.h"
#include "timing/pools/MidiPool.h"
#include "ui/browsers/views/DragOutFolder.h"
#include "ui/browsers/views/PoolDesktop.h"
#include "ui/sidebar/PropertiesDisplayController.h"
#include "ui/sidebar/SheetLookup.h"
#include "widgets/layout/TitleComp.h"
#include "widgets/properties/PropertiesDisplay.h"
#include "widgets/properties/PropertiesSourceList.h"

#include <deque>

namespace viewstest
{
/** Answers every dialog from what the test queued, and remembers what was asked and shown. */
class ScriptedDesktop : public PoolDesktop
{
public:
    // The callback runs inside this call, so the caller's follow-up work is finished when the
    // method returns and a test can check it without running the message loop.
    void chooseFilesToOpen(const juce::String& title, const juce::String& patterns,
                           FilesChosen chosen) override
    {
        titles.add(title);
        patternsAsked.add(patterns);
        chosen(takeAnswer());
    }

    void chooseFileToSave(const juce::String& title, const juce::File& initial, const juce::String& patterns,
                          FilesChosen chosen) override
    {
        titles.add(title);
        initials.add(initial);
        patternsAsked.add(patterns);
        chosen(takeAnswer());
    }

    void showMessage(const juce::String& message, juce::Component*) override { messages.add(message); }

    void askYesNo(const juce::String& message, juce::Component*, std::function<void(bool)> answered) override
    {
        questions.add(message);
        answered(yes);
    }

    void reveal(const juce::File& file) override { revealed.add(file); }

    // Deletes the file outright instead of moving it to a trash folder. A file that is already
    // gone counts as success; only a failed deletion gives false.
    bool moveToTrash(const juce::File& file) override
    {
        trashed.add(file);
        return !file.exists() || file.deleteFile();
    }

    // Both file dialogs draw from this one queue, so answers must be queued in the order in which
    // the dialogs will open. An empty queue gives an empty array, meaning that no file was chosen.
    juce::Array<juce::File> takeAnswer()
    {
        if (answers.empty())
            return {};
        // Copied before the pop, which destroys the queue's own element.
        auto answer = answers.front();
        answers.pop_front();
        return answer;
    }

    std::deque<juce::Array<juce::File>> answers;
    bool yes = true;
    juce::StringArray titles, patternsAsked, messages, questions;
    juce::Array<juce::File> initials, revealed, trashed;
};

/** An editor whose history can also be undone and redone step by step. */
class HistoryEditor : public testsupport::RecordingEditor
{
public:
    HistoryEditor()
    {
        keyboard::addCoreCommands(shortcuts);
        keyboard::addProcessCommands(shortcuts);
    }

    void undo()
    {
        // A failed assertion leaves only this method, not the calling test, which carries on with
        // the step still in `steps`.
        ASSERT_FALSE(steps.empty());
        ASSERT_TRUE(steps.back()->undo());
        undone.push_back(steps.back());
        steps.pop_back();
    }

    // Takes the step undone last, so two undos followed by two redos restore the original order.
    void redo()
    {
        ASSERT_FALSE(undone.empty());
        ASSERT_TRUE(undone.back()->perform());
        steps.push_back(undone.back());
        undone.pop_back();
    }

    std::vector<std::shared_ptr<AbstractAction>> undone;
};

/** What the sidebar gives a pool view: display, controller, sources, UI state and the editor. */
class SidebarRig : public testsupport::WindowFixture
{
protected:
    // The pools come before the sidebar's controller, whose sheet providers watch them to the end.
    testsupport::TempFolder temp;
    // Members are built from top to bottom and destroyed in reverse. What takes another member in
    // its initialiser must therefore stay below it, as the controller does below display, title
    // bar, editor and UI state.
    midi::Pool midiPool;
    audio::AudioPool audioPool{audio::AudioPool::Places{temp.get(), temp.get()}};
    testsupport::PatchRig patchRig;
    HistoryEditor editor;
    Dictionary layout;
    ui::OpenModule open{*patchRig.patch, *patchRig.inspected};
    ui::UiState uiState{layout, open};
    TitleComp titleBar;
    PropertiesDisplay display;
    PropertiesDisplayController controller{display, titleBar, editor, uiState};
    PropertiesSourceList sources;
    SheetLookup sheets;
    ScriptedDesktop desktop;
    DragOutFolder dragFolder{temp.get()};
};

/** A left click of the main mouse in the middle of the component. */
inline void click(juce::Component& component)
{
    const auto position = component.getLocalBounds().getCentre().toFloat();
    const auto now = juce::Time::getCurrentTime();
    const juce::MouseEvent event(
        juce::Desktop::getInstance().getMainMouseSource(), position, juce::ModifierKeys::leftButtonModifier,
        juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
        juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
        juce::MouseInputSource::defaultTiltY, &component, &component, now, position, now, 1, false);
    // The handlers are called directly, so the component needs no window and hit testing is
    // bypassed. Press and release share one position, which makes this a click without a drag.
    component.mouseDown(event);
    component.mouseUp(event.withNewPosition(position));
}
} // namespace viewstest
