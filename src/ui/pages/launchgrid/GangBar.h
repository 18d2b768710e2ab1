#pragma once

#include "mappings/SimpleMapping.h"
#include "ui/pages/launchgrid/LaunchGridImpl.h"
#include "widgets/buttons/SvgPushButton.h"

#include <memory>
#include <optional>
#include <vector>

namespace pattern
{

/**
    The bar of scene headers along the top of a play page's grid: one header
    per scene, as wide as the scene, left to right in model order and scrolled
    with the grid, then an add-scene button. A header shows the scene's colour,
    name, selection and play icon, carries a delete button and is the scene's
    controller-mapping target. Presses and drags go through the bar's states
    (GangBarStates.cpp). Changes no document data but the scenes' widths while
    a splitter is dragged; everything else is a request to the grid's listeners.
*/
class GangBar : public juce::Component,
                public Broadcaster::Listener,
                public mivo::PushButton::Listener,
                public juce::SettableTooltipClient
{
public:
    class State
    {
    public:
        explicit State(GangBar& b) : bar(b) {}
        virtual ~State() = default;
        virtual void mouseMove(const juce::MouseEvent&) {}
        virtual void mouseDown(const juce::MouseEvent&) {}
        virtual void mouseDrag(const juce::MouseEvent&) {}
        virtual void mouseUp(const juce::MouseEvent&) {}
        virtual void visibleAreaChanged() {}

    protected:
        GangBar& bar;
    };

    struct States
    {
        std::unique_ptr<State> selection, dragSplitter, dragRows, mapController, popupMenu, play;
    };

    /** One scene header. */
    class RowComp : public juce::Component, public Broadcaster::Listener, public mivo::PushButton::Listener
    {
    public:
        RowComp(GangBar& bar, std::shared_ptr<PLRow> scene);
        ~RowComp() override;

        PLRow& getScene() const noexcept { return *scene; }
        bool isSelected() const noexcept { return selected; }
        bool hasDeleteButton() const { return deleteButton->getParentComponent() == this; }
        mivo::SvgPushButton& getDeleteButton() noexcept { return *deleteButton; }
        controller::SimpleMapping& getMapping() noexcept { return *mapping; }

        void paint(juce::Graphics& g) override;
        void paintOverChildren(juce::Graphics& g) override;
        void resized() override;
        void broadcasterChanged(Broadcaster& source) override;
        void pushButtonClicked(mivo::PushButton* button) override;
        void handleCommandMessage(int id) override;

    private:
        void updateTooltip();

        std::shared_ptr<PLRow> scene;
        GangBar& bar;
        SelectedCells& selectedCells;
        bool selected = false;
        std::unique_ptr<controller::SimpleMapping> mapping;
        std::unique_ptr<mivo::SvgPushButton> deleteButton;
    };

    GangBar(LaunchGrid::Model& model, LaunchGrid& grid, LaunchGrid::ListenerList& listeners, IconSet& icons,
            SelectedCells& selection, FocussedCell& focus, controller::LocalMappings& mappings,
            keyboard::Shortcuts& shortcuts);
    ~GangBar() override;

    void updateRows();
    /** The grid scrolled: the first scene now starts at the offset. */
    void scrolled(int newOffset);
    int getOffset() const noexcept { return offset; }

    /** A scene header's bounds in the bar's coordinates; empty without one. */
    std::optional<juce::Rectangle<int>> findHeaderBounds(int sceneId) const;
    const std::vector<std::unique_ptr<RowComp>>& getHeaders() const noexcept { return rows; }
    mivo::SvgPushButton& getAddButton() noexcept { return *addButton; }

    /** The scene whose right edge lies within 2 pixels of x; -1 when none. */
    int splitterAt(int x) const;
    /** The gap a scene dragged to x would go into (0 .. number of scenes). */
    int insertIndexAt(int x) const;
    /** The x of the gap before the scene at the index. */
    int gapPosition(int index) const;
    /** The first header containing the point (bar coordinates); null when none. */
    RowComp* headerAt(juce::Point<int> position) const;
    /** The play icon's sensitive area of a header, in the bar's coordinates. */
    static juce::Rectangle<int> playArea(const RowComp& header);

    void setState(State* state) noexcept { currentState = state; }

    void mouseMove(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
    void resized() override;
    bool keyPressed(const juce::KeyPress& key) override;
    void broadcasterChanged(Broadcaster& source) override;
    void pushButtonClicked(mivo::PushButton* button) override;

    LaunchGrid::Model& model;
    std::vector<std::unique_ptr<RowComp>> rows;
    int offset = 0;
    std::unique_ptr<juce::Component> contents;
    std::unique_ptr<mivo::SvgPushButton> addButton;
    SelectedCells& selectedCells;
    FocussedCell& focussedCell;
    controller::LocalMappings& mappings;
    States states;
    State* currentState = nullptr;
    LaunchGrid::ListenerList& listeners;
    LaunchGrid& grid;
    IconSet& icons;
    keyboard::Shortcuts& shortcuts;

private:
    void updateAddButtonTooltip();
};

/** Makes the six mouse states of the bar. */
GangBar::States createGangBarStates(GangBar& bar);

/** The drop marker of a scene drag in progress; null when none. */
juce::Component* currentReticle(GangBar& bar);

} // namespace pattern
