/*
 * Builds a complete launch grid around a fake model, for tests to derive from. The constructor
 * fills a patch with four sequencers, hands them and three scenes to the model, then creates the
 * grid with a real thumbnail cache and mapping rig and puts it in a window. Tests change the model
 * through the cell helpers, call model.broadcast() to announce it, and act on the grid with
 * synthetic mouse events. What the grid asks for in return ends up in the recording listener.
 */
#pragma once

#include "LaunchGridWorld.h"
#include "support/WindowFixture.h"
#include "ui/patterns/PatternThumbnail.h"

namespace launchgridtest
{

/** The mouse buttons and modifiers of the tests' events. */
const juce::ModifierKeys leftButton(juce::ModifierKeys::leftButtonModifier);
const juce::ModifierKeys rightButton(juce::ModifierKeys::rightButtonModifier);
const juce::ModifierKeys shiftLeft(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
// commandModifier is the Ctrl key on Windows and Linux and the Cmd key on macOS, so tests using
// this follow the platform.
const juce::ModifierKeys ctrlLeft(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::commandModifier);

/** A window that is the drag container of the grid inside it, as the editor is. */
struct GridWindow : juce::Component, juce::DragAndDropContainer
{
};

/**
    A play page's grid: scenes 1, 2, 3 of 100 pixels, sequencers 11 to 14
    (mono, aux, poly, grid) of 40 pixels, transposed, with the scene bar.
*/
class LaunchGridTest : public testsupport::GuiFixture
{
protected:
    // The model gets its columns and scenes before the grid is created, so the grid finds them
    // there from the start. Derived fixtures can pass other layout arguments.
    explicit LaunchGridTest(bool sceneBar = true, bool transposed = true, int fitWidth = 0)
    {
        // Sequencer types 1 to 4 get the ids 11 to 14, which the tests use as column ids.
        for (int type = 1; type <= 4; ++type)
            sequencers.push_back(patch.add(type, 10 + type));

        for (auto* s : sequencers)
            model.columns.push_back(s);

        model.addScene(1, "Intro", juce::Colour(0xff3f7fbf));
        model.addScene(2, "Verse", juce::Colour(0xffbf7f3f));
        model.addScene(3, "Chorus", juce::Colour(0xff7fbf3f));

        cache = std::make_unique<pattern::PatternThumbnails>(patch.patch);
        // The grid is given references to things this fixture owns, and the thumbnail callback
        // captures this, so the grid must not outlive the fixture's other members.
        grid = std::make_unique<pattern::LaunchGrid>(
            model, [this](Pattern* p) { return cache->getThumbnail(p, subscriptions, butler); },
            cache->getDisposer(), perFrame, "playCells", *mappings.local, sceneBar, transposed, fitWidth,
            mappings.shortcuts);
        grid->addListener(&listener);
        window.setSize(640, 220);
        window.addAndMakeVisible(*grid);
        grid->setBounds(0, 0, 640, 220);
    }

    ~LaunchGridTest() override
    {
        // A test may have destroyed the grid itself. Otherwise the listener is taken off first,
        // and the grid goes while the model, cache and mappings it works with still exist.
        if (grid != nullptr)
            grid->removeListener(&listener);
        grid.reset();
    }

    pattern::Contents& contents() { return *grid->getImpl().contents; }
    pattern::GangBar& bar() { return *grid->getImpl().sceneBar; }

    /** Gives sequencer 11 to 14 pattern 0 and sets a pattern cell of it for scene 1 (one per column). */
    Pattern* addPatternCell(int scene, int column, int index = 0)
    {
        // The column must be the id of one of the patch's sequencers, as the result of the cast is
        // used without a test.
        auto* sequencer = dynamic_cast<testsupport::StubSequencer*>(patch.patch.findOperator(column));
        auto* pattern = sequencer->getContainer().find(index);
        // Patterns are shared by index: a second scene with the same column and index gets the
        // existing pattern, so changing it shows in both cells. Use another index for a pattern of
        // its own.
        if (pattern == nullptr)
            pattern = sequencer->getContainer().addPattern(index);
        model.cells[{scene, column}] = PlaylistCell{PlaylistCell::pattern, index};
        return pattern;
    }

    void setCell(int scene, int column, PlaylistCell::Type type)
    {
        model.cells[{scene, column}] = PlaylistCell{type, 0};
    }

    // Makes an event in c's own coordinates, without a real mouse. Unless a down point is given,
    // it equals the current position, so the drag distance is zero. Press and event time are the
    // same, so nothing that depends on how long a button was held can be tested with it.
    static juce::MouseEvent mouse(juce::Component& c, juce::Point<int> at, juce::ModifierKeys mods = {},
                                  std::optional<juce::Point<int>> down = std::nullopt, bool dragged = false,
                                  int clicks = 1)
    {
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent(source, at.toFloat(), mods, juce::MouseInputSource::defaultPressure, 0.0f, 0.0f,
                                0.0f, 0.0f, &c, &c, now, down.value_or(at).toFloat(), now, clicks, dragged);
    }

    /** A press and release at a point of the contents. */
    void click(juce::Point<int> at, juce::ModifierKeys mods = {})
    {
        auto& c = contents();
        c.mouseDown(mouse(c, at, mods));
        // The release carries the same button as the press, as JUCE does for real events, so that
        // handlers can tell which button went up.
        c.mouseUp(mouse(c, at, mods));
    }

    testsupport::SequencerPatch patch;
    std::vector<testsupport::StubSequencer*> sequencers;
    FakeModel model;
    AttributeSubscriptions subscriptions;
    zu::AsyncButler butler{nullptr};
    std::unique_ptr<pattern::PatternThumbnails> cache;
    PerFrame perFrame;
    MappingRig mappings;
    RecordingListener listener;
    GridWindow window;
    // Declared last so that it would also be destroyed first, before the members it refers to.
    std::unique_ptr<pattern::LaunchGrid> grid;
};

} // namespace launchgridtest
