#pragma once

#include "values/attributes/PersistableAttribute.h"

namespace ui
{

/**
    The zoom and scroll an editor view was left at ("viewTransform",
    "horizontalView", "verticalView"), so that it comes back the same after
    saving and loading. Saved as children "Scale" and "Position"; a loaded
    scale is at least 0.001. Message thread.
*/
class ViewTransform : public PersistableAttribute
{
public:
    static constexpr double minimumLoadedScale = 0.001;

    ViewTransform(double defaultScale, double defaultPosition) noexcept;

    double getScale() const noexcept { return scale; }
    double getPosition() const noexcept { return position; }
    double getDefaultScale() const noexcept { return defaultScale; }
    double getDefaultPosition() const noexcept { return defaultPosition; }

    /** Stores both and notifies once when either differs (a NaN always differs); otherwise nothing. */
    void set(double newScale, double newPosition);

    /** A missing or unreadable value reads as 0; the scale is then raised to minimumLoadedScale. Notifies;
     * always true. */
    bool loadFromXml(const juce::XmlElement& element) override;
    void saveToXml(juce::XmlElement& element) const override;

private:
    const double defaultScale;
    const double defaultPosition;
    double scale;
    double position;
};

} // namespace ui
