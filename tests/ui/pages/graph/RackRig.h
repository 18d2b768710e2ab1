#pragma once

#include "core/document/UndoHandler.h"
#include "patch/Patch.h"
#include "patch/operators/Operator.h"
#include "patch/operators/OperatorSelection.h"
#include "patch/settings/RackSettings.h"
#include "root/DocumentParts.h"
#include "root/EditorState.h"
#include "root/PluginProcess.h"
#include "ui/pages/graph/Rack.h"
#include "ui/pages/graph/RackModule.h"
#include "ui/pages/graph/RackOverlay.h"
#include "ui/window/EditorRig.h"
#include "values/attributes/AreaAttribute.h"

#include <gtest/gtest.h>

#include <memory>

namespace rackrig
{

/** Makes an operator of the type in the level and puts its box at the patch rectangle, without
    broadcasting; null when the type makes none. */
inline Operator* placeOperator(Patch& p, int type, int parent, juce::Rectangle<int> bounds)
{
    auto* op = p.createAndActivateOperator(p.nextFreeId(), p.nextSerial(), type, parent, -1, 0, 0, nullptr);
    if (op != nullptr && op->getGraphBounds() != nullptr)
        op->getGraphBounds()->setBounds(bounds);
    return op;
}

/** The steps in an undo history, counted by undoing them all and redoing them again. */
template <typename History>
int countUndoSteps(History& history)
{
    int steps = 0;
    for (; history.canUndo(); ++steps)
        history.undo();
    for (int i = 0; i < steps; ++i)
        history.redo();
    return steps;
}

/** A real editor window over a real processor core, made afresh for each test. */
class EditorTest : public editorrig::WindowTest
{
protected:
    void SetUp() override
    {
        editorrig::WindowTest::SetUp();
        if (IsSkipped())
            return;
        rig = std::make_unique<editorrig::EditorRig>();
    }

    void TearDown() override
    {
        rig.reset();
        editorrig::WindowTest::TearDown();
    }

    std::unique_ptr<editorrig::EditorRig> rig;
};

/**
    A real processor core with an empty patch and the canvas over it in a
    viewport of 800 x 600, as the graph page puts it there. Operators are
    added straight to the patch; the canvas follows its broadcast.
*/
class RackTest : public editorrig::WindowTest
{
protected:
    void SetUp() override
    {
        editorrig::WindowTest::SetUp();
        if (IsSkipped())
            return;
        juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_VST);
        core.reset(static_cast<PluginProcess*>(createPluginFilter()));
        juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Undefined);
        auto& state = core->getEditorState();
        services = std::make_unique<RackContext>(
            RackContext{patch(), settings(), state.getOperatorSelection(), state.getSelectedCables(), *core,
                        state.getCableChangeEvents()});
        services->uiState = &state.getUiState();
        customise(*services);
        rack = std::make_unique<Rack>(*services, insertPoint);
        services->canvas = rack.get();
        container = std::make_unique<Rack::RackContainer>(*rack);
        viewport.setViewedComponent(container.get(), false);
        viewport.setBounds(0, 0, 800, 600);
        rack->updateArea();
    }

    void TearDown() override
    {
        viewport.setViewedComponent(nullptr, false);
        container.reset();
        rack.reset();
        services.reset();
        core.reset();
        editorrig::WindowTest::TearDown();
    }

    /** Lets a fixture give the canvas more services, or the patch its modules, before the canvas is made. */
    virtual void customise(RackContext&) {}

    Patch& patch() { return core->getDocumentParts().getPatch(); }
    RackSettings& settings() { return core->getDocumentParts().getRackSettings(); }
    OperatorSelection& selection() { return core->getEditorState().getOperatorSelection(); }
    UndoHandler& history() { return core->getUndoHandler(); }

    /** Adds an operator at a patch rectangle and lets the canvas make its box. */
    Operator* add(int type, juce::Rectangle<int> bounds, int parent = 0)
    {
        auto* op = placeOperator(patch(), type, parent, bounds);
        patch().broadcast();
        return op;
    }

    RackModule& boxOf(Operator* op)
    {
        auto* box = op != nullptr ? rack->findModule(op->getId()) : nullptr;
        if (box == nullptr)
            throw std::runtime_error("no box");
        return *box;
    }

    /** The steps in the undo history, counted by undoing them all and redoing them again. */
    int undoSteps() { return countUndoSteps(history()); }

    editorrig::TempHome home;
    std::unique_ptr<PluginProcess> core;
    std::unique_ptr<RackContext> services;
    RackInsertPoint insertPoint;
    std::unique_ptr<Rack> rack;
    std::unique_ptr<Rack::RackContainer> container;
    juce::Viewport viewport;
};

} // namespace rackrig
