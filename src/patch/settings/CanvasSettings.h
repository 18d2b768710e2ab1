#pragma once

#include "foundation/notification/Broadcaster.h"
#include "values/attributes/Section.h"

/**
    What every canvas editor (the graph, the panel) keeps of how it shows its
    level: the zoom, snap to grid and whether the canvas is locked or edited,
    stored under the keys "Zoom", "SnapToGrid" and "EditMode" of the section
    that derives from it.

    The setters store and announce only a change. A subclass writes the keys
    where its own element has them, reads them all with loadCanvas and puts
    them back with resetCanvas; neither announces, which the subclass does once
    its whole section is in place. Message thread.
*/
class CanvasSettings : public Section, public Broadcaster
{
public:
    static constexpr double minZoom = 0.2;
    static constexpr double maxZoom = 4.0;
    /** What one step of the zoom keys or the zoom slider changes. */
    static constexpr double zoomStep = 0.1;

    double getZoom() const noexcept { return zoom; }
    /** Clamps to 0.2 to 4.0 first; not a number: 1. */
    void setZoom(double value);
    bool isSnapToGrid() const noexcept { return snapToGrid; }
    void setSnapToGrid(bool value);
    int getEditMode() const noexcept { return editMode; }
    /** 0 locks the canvas; any other value edits it (1). */
    void setEditMode(int value);

protected:
    CanvasSettings() = default;

    void saveZoom(juce::XmlElement& element) const;
    void saveSnapToGrid(juce::XmlElement& element) const;
    void saveEditMode(juce::XmlElement& element) const;
    /** Reads the three keys; a missing or unreadable one reads as its default. */
    void loadCanvas(const juce::XmlElement& element);
    /** A zoom of 1, snapping, editing. */
    void resetCanvas();

    /** Stores the value and announces it, only when it differs. */
    template <typename T>
    void store(T& field, T value)
    {
        if (field == value)
            return;

        field = value;
        broadcast();
    }

private:
    double zoom = 1.0;
    int editMode = 1;
    bool snapToGrid = true;
};
