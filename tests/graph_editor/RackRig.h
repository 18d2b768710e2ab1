#pragma once

#include "core/document/UndoHandler.h"
#include "editor/window/EditorRig.h"
#include "graph_editor/Rack.h"
#include "graph_editor/RackModule.h"
#include "graph_editor/RackOverlay.h"
#include "patch/Patch.h"
#include "patch/operators/Operator.h"
#include "patch/operators/OperatorSelection.h"
#include "patch/settings/RackSettings.h"
#include "root/DocumentParts.h"
#include "root/EditorState.h"
#include "root/PluginProcess.h"
#include "values/attributes/AreaAttribute.h"

#include <gtest/gtest.h>

#include <memory>

namespace rackrig
{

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

    /** Lets a fixture give the canvas more services before it is made. */
    virtual void customise(RackContext&) {}

    Patch& patch() { return core->getDocumentParts().getPatch(); }
    RackSettings& settings() { return core->getDocumentParts().getRackSettings(); }
    OperatorSelection& selection() { return core->getEditorState().getOperatorSelection(); }
    UndoHandler& history() { return core->getUndoHandler(); }

    /** Adds an operator at a patch rectangle and lets the canvas make its box. */
    Operator* add(int type, juce::Rectangle<int> bounds, int parent = 0)
    {
        auto& p = patch();
        auto* op =
            p.createAndActivateOperator(p.nextFreeId(), p.nextSerial(), type, parent, -1, 0, 0, nullptr);
        if (op != nullptr && op->getGraphBounds() != nullptr)
            op->getGraphBounds()->setBounds(bounds);
        p.broadcast();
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
    int undoSteps()
    {
        auto& h = history();
        int steps = 0;
        for (; h.canUndo(); ++steps)
            h.undo();
        for (int i = 0; i < steps; ++i)
            h.redo();
        return steps;
    }

    editorrig::TempHome home;
    std::unique_ptr<PluginProcess> core;
    std::unique_ptr<RackContext> services;
    RackInsertPoint insertPoint;
    std::unique_ptr<Rack> rack;
    std::unique_ptr<Rack::RackContainer> container;
    juce::Viewport viewport;
};

} // namespace rackrig
