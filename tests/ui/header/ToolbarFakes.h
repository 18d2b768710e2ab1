/*
 * Test doubles for the toolbar tests: they record the commands and undo requests that widgets
 * send, and answer availability and voice queries from public fields. A test sets those fields,
 * drives a widget and then reads the record back.
 */
#pragma once

#include "core/document/UICommandHandler.h"
#include "core/document/UndoHandler.h"
#include "core/runtime/AudioState.h"
#include "core/runtime/ProcessCoreCallback.h"

#include <utility>
#include <vector>

namespace headertest
{

class RecordingCommands : public UICommandHandler
{
public:
    std::vector<std::pair<int, int>> commands;
    bool handleCommand(int command, int argument) override
    {
        commands.emplace_back(command, argument);
        // Each command counts as handled, whatever its number.
        return true;
    }
};

class FakeUndo : public UndoHandler
{
public:
    bool undoable = false, redoable = false;
    int undos = 0, redos = 0;
    // Mutable because the const queries below count themselves here.
    mutable int questions = 0;
    bool canUndo() const override
    {
        ++questions;
        return undoable;
    }
    bool canRedo() const override
    {
        ++questions;
        return redoable;
    }
    void undo() override { ++undos; }
    void redo() override { ++redos; }
};

class FakeCore : public ProcessCoreCallback
{
public:
    int voices = 0;
    int getNumActiveVoices() const override { return voices; }
    juce::String getEngineVersion() const override { return "0.0.0"; }
};

} // namespace headertest
