/*
 * Sets a dashboard canvas inside a fixed viewport on top of the panel fixture, so that tests can
 * put operators on the panel and inspect the widgets built for them. A test places operators with
 * shown(), calls relayout() to bring the canvas in line with the patch, and then reads the result
 * through widgetOf(). Keys go straight to the canvas, while clickOnScreen() goes through a
 * window's peer and so needs the viewport on the desktop first.
 */
#pragma once

#include "PanelRig.h"

#include "arrangement/Lanes.h"
#include "operators/UiOperator.h"
#include "patch/operators/OperatorSelection.h"
#include "patterns/Playlist.h"
#include "support/XErrors.h"
#include "ui/pages/panel/Dashboard.h"
#include "ui/pages/panel/DashboardOverlay.h"
#include "values/attributes/AreaAttribute.h"

namespace panelrig
{
constexpr operators::TypeId panelMacroType = 14;

/** A canvas over the rig's patch in a 400 x 300 viewport without scroll bars. */
class DashboardFixture : public PanelFixture
{
protected:
    DashboardFixture()
    {
        // Right presses open menus, which are windows of their own.
        testsupport::ignoreXErrors();
        // Without bars the view is the full 400 x 300, which the expected canvas sizes are worked
        // out from.
        viewport.setScrollBarsShown(false, false);
        viewport.setSize(400, 300);
        // The false keeps ownership with the fixture: the canvas is a member, and a viewport that
        // deleted it would free it twice.
        viewport.setViewedComponent(&canvas, false);
    }

    ~DashboardFixture() override { viewport.setViewedComponent(nullptr, false); }

    /** A panel operator shown at the rectangle. */
    Operator& shown(operators::TypeId type, juce::Rectangle<int> at, int parent = 0, bool show = true)
    {
        auto& op = add(type, parent);
        // The cast to a reference throws std::bad_cast for a type that is no UiOperator, so a
        // wrong type ends the test here.
        dynamic_cast<UiOperator&>(op).getShowUiOnPanel().setValue(show);
        op.getPanelBounds()->setBounds(at);
        return op;
    }

    void relayout() { dashboardChange.broadcast(); }

    juce::Component& widgetOf(const Operator& op)
    {
        auto* holder = canvas.getHolder(op.getId());
        // Thrown rather than asserted, because the fatal gtest macros only work in functions that
        // return void.
        if (holder == nullptr || holder->getWidget() == nullptr)
            throw std::runtime_error("no widget");
        return *holder->getWidget();
    }

    /** A real press and release through the window's peer, so that mouse listeners hear it too. */
    void clickOnScreen(juce::Component& c, juce::Point<int> local)
    {
        auto* peer = c.getPeer();
        // A component has no peer until it or a parent is on the desktop. The assertion leaves
        // only this helper, and the test itself runs on.
        ASSERT_NE(peer, nullptr);
        const auto at = peer->getComponent().getLocalPoint(&c, local).toFloat();
        const auto now = juce::Time::currentTimeMillis();
        peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at,
                               juce::ModifierKeys::leftButtonModifier,
                               juce::MouseInputSource::defaultPressure, 0.0f, now);
        // The empty modifiers are what make this the release: no button is down any more.
        peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at, juce::ModifierKeys(),
                               juce::MouseInputSource::defaultPressure, 0.0f, now + 20);
    }

    bool pressKey(int code, bool shift = false)
    {
        return canvas.keyPressed(juce::KeyPress(
            code, shift ? juce::ModifierKeys::shiftModifier : juce::ModifierKeys::noModifiers, 0));
    }

    OperatorSelection selection{*patch};
    // Hides the base fixture's list of connections of the same name; listen() still fills that
    // one.
    SelectedCables cables{patch->getCableDisposer()};
    arrange::Lanes lanes;
    pattern::Playlist playlist;
    juce::String clipboardText;
    panel::Dashboard canvas{panel::DashboardServices{*patch, history, selection, dashboardChange, dashboard,
                                                     panelFactory, *mappings.local, shortcuts, clipboardText,
                                                     lanes, playlist, cables}};
    // Declared after the canvas, so it is destroyed first.
    juce::Viewport viewport;
};

} // namespace panelrig
