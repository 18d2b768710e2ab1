#pragma once

#include "foundation/notification/Broadcaster.h"
#include "values/attributes/Section.h"

/**
    The document section "RackSettings": how the graph editor shows the patch.
    Setters store and announce only a change; none records undo (use
    changeSetting for that). Message thread.
*/
class RackSettings : public Section, public Broadcaster
{
public:
    enum class ShowOrderMode
    {
        none = 0,
        setupEvents = 1,
        eventSource = 2,
        eventDestination = 3
    };

    static constexpr double minZoom = 0.2;
    static constexpr double maxZoom = 4.0;

    RackSettings() = default;

    bool isFade() const noexcept { return fade; }
    void setFade(bool value);
    bool isSnapToGrid() const noexcept { return snapToGrid; }
    void setSnapToGrid(bool value);
    double getZoom() const noexcept { return zoom; }
    /** Clamps to 0.2 to 4.0 first. */
    void setZoom(double value);
    int getEditMode() const noexcept { return editMode; }
    void setEditMode(int value);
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

    template <typename T>
    void store(T& field, T value);

    bool fade = false;
    bool snapToGrid = true;
    double zoom = 1.0;
    int editMode = 1;
    int layer = 0;
    ShowOrderMode showOrder = ShowOrderMode::none;
    int cableEditMode = 0;
};
