#pragma once

#include "patch/settings/CanvasSettings.h"

/**
    The document section "RackSettings": how the graph editor shows the patch,
    the canvas's zoom, snapping and lock besides the graph's own fading, level
    and order badges. Setters store and announce only a change; none records
    undo (use changeSetting for that). Message thread.
*/
class RackSettings : public CanvasSettings
{
public:
    enum class ShowOrderMode
    {
        none = 0,
        setupEvents = 1,
        eventSource = 2,
        eventDestination = 3
    };

    RackSettings() = default;

    bool isFade() const noexcept { return fade; }
    void setFade(bool value);
    /** The macro whose level the graph shows; 0 for the patch root. */
    int getLayer() const noexcept { return layer; }
    void setLayer(int value);
    ShowOrderMode getShowOrderMode() const noexcept { return showOrder; }
    void setShowOrderMode(ShowOrderMode value);
    /** Not saved: 0 edits cables, 1 edits route points. */
    int getCableEditMode() const noexcept { return cableEditMode; }
    void setCableEditMode(int value);
    int getGridSize() const noexcept { return 10; }

private:
    bool doSave(juce::XmlElement& element) override;
    bool doLoad(const juce::XmlElement& element) override;
    void doSetDefault() override;
    void doClear() override;

    bool fade = false;
    int layer = 0;
    ShowOrderMode showOrder = ShowOrderMode::none;
    int cableEditMode = 0;
};
