#pragma once

#include "panel/Dashboard.h"
#include "widgets/buttons/PushButton.h"
#include "widgets/buttons/ToggleButton.h"
#include "widgets/controls/AbstractRotary.h"
#include "widgets/layout/RowLayout.h"

#include <memory>

class FlatSlider;
class RowLayoutComp;
class SeperatorComp;

namespace mivo
{
class SvgComp;
class SvgPushButton;
class SvgToggleButton;
} // namespace mivo

namespace panel
{

/**
    The panel page: the canvas zoomed inside a scrolling viewport under a
    toolbar 30 px high (selection moves, zoom, snap to grid and lock), and the
    page's keys. Zoom, lock and snap live in the document's panel settings and
    change without an undo record; the stacking order of the selection changes
    as one undoable step. Message thread.
*/
class DashboardFrame : public juce::Component, private Broadcaster::Listener
{
public:
    static constexpr int toolbarHeight = 30;

    /** The row across the top of the page; it follows the panel settings and the key bindings. */
    class Toolbar : public juce::Component,
                    private Broadcaster::Listener,
                    private mivo::ToggleButton::Listener,
                    private mivo::PushButton::Listener,
                    private AbstractRotary::Listener
    {
    public:
        Toolbar(DashboardFrame& frame, const DashboardServices& services);
        ~Toolbar() override;

        mivo::SvgToggleButton& getLockToggle() const noexcept { return *lock; }
        mivo::SvgToggleButton& getSnapToggle() const noexcept { return *snap; }
        FlatSlider& getZoomSlider() const noexcept { return *zoom; }
        mivo::SvgPushButton& getParentButton() const noexcept { return *parent; }
        mivo::SvgPushButton& getChildButton() const noexcept { return *child; }
        mivo::SvgPushButton& getPreviousButton() const noexcept { return *previous; }
        mivo::SvgPushButton& getNextButton() const noexcept { return *next; }

        void paint(juce::Graphics&) override;
        void resized() override;

    private:
        void broadcasterChanged(Broadcaster&) override;
        void toggleStateChanged(mivo::ToggleButton*, bool on) override;
        void pushButtonClicked(mivo::PushButton*) override;
        void rotaryValueChanged(AbstractRotary*, double value) override;
        void followSettings();
        void setTooltips();

        DashboardFrame& frame;
        const DashboardServices services;
        RowLayout row;
        std::unique_ptr<RowLayoutComp> zoomGroup;
        std::unique_ptr<SeperatorComp> zoomLeft, zoomRight;
        std::unique_ptr<mivo::SvgComp> zoomIcon;
        std::unique_ptr<FlatSlider> zoom;
        std::unique_ptr<mivo::SvgToggleButton> lock, snap;
        std::unique_ptr<mivo::SvgPushButton> parent, child, previous, next;
    };

    explicit DashboardFrame(const DashboardServices& services);
    ~DashboardFrame() override;

    Dashboard& getDashboard() noexcept { return *dashboard; }
    Toolbar& getToolbar() noexcept { return *toolbar; }
    juce::Viewport& getViewport() noexcept { return viewport; }

    /** Moves the selected objects to the front (true) or the back of their lists, as one step. */
    void setStackingOrder(bool toFront);

    void resized() override;
    bool keyPressed(const juce::KeyPress&) override;
    void mouseUp(const juce::MouseEvent&) override;

private:
    /** What the viewport scrolls: the canvas scaled by the zoom. */
    class DashboardContainer : public juce::Component
    {
    public:
        explicit DashboardContainer(DashboardFrame& frame) : frame(frame) {}
        void childBoundsChanged(juce::Component*) override { frame.fitContainer(); }

    private:
        DashboardFrame& frame;
    };

    void broadcasterChanged(Broadcaster&) override;
    void fitContainer();
    void applyZoom();
    bool isEditable() const;

    const DashboardServices services;
    juce::Viewport viewport;
    std::unique_ptr<Dashboard> dashboard;
    DashboardContainer container{*this};
    std::unique_ptr<Toolbar> toolbar;

    JUCE_DECLARE_NON_COPYABLE(DashboardFrame)
};

} // namespace panel
