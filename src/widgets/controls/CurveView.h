#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <set>
#include <vector>

/**
    Draws an automation curve: a chain of segments, each starting at a level
    and bending over its length of time towards the next segment's level, with
    a small round handle at every segment's start; the last segment runs flat
    to the right edge. It shows hover and selection and answers hit tests and
    lasso queries, but edits nothing: its owner (an automation lane) supplies
    the data through Model, the horizontal offset and zoom of its timeline,
    and implements the gestures with findTarget, getTargetsIn and the target
    sets.

    Geometry is cached per segment: update compares each segment with what it
    was built from and repaints only the changed areas; a changed segment's
    path is rebuilt lazily when it is next painted or hit-tested.

    Message thread only; never calls its owner except to read the model.
*/
class CurveView : public juce::Component
{
public:
    /** One piece of the curve. */
    struct Segment
    {
        /** 0 at the bottom, 1 at the top. */
        double level = 0.0;
        /** The bend, strictly between 0 and 1; 0.5 is a straight line. */
        double curve = 0.5;
        /** In timeline ticks; the segment ends where the next one starts. */
        double length = 0.0;
    };

    /** The owner's curve; not owned by the view. */
    class Model
    {
    public:
        virtual ~Model() = default;
        virtual int getNumSegments() = 0;
        virtual Segment getSegment(int index) = 0;
    };

    /** A handle or a segment's curve; ordered by index, then kind. */
    struct Target
    {
        enum Kind
        {
            nothing = 0,
            handle = 1,
            segment = 2
        };

        int kind = nothing;
        int index = -1;

        bool operator==(const Target& other) const noexcept
        {
            return kind == other.kind && index == other.index;
        }
        bool operator!=(const Target& other) const noexcept { return !(*this == other); }
        bool operator<(const Target& other) const noexcept
        {
            return index != other.index ? index < other.index : kind < other.kind;
        }
    };

    explicit CurveView(Model* model);
    ~CurveView() override;

    /**
        Rebuilds the geometry from the model and repaints what changed; also
        runs on every resize. Returns the area it repainted (empty when
        nothing changed).
    */
    juce::Rectangle<int> update();

    /** Offset in pixels, zoom in ticks per pixel; a change updates and repaints the whole view. */
    void setVisibleRange(double offset, double zoom);
    double getOffset() const noexcept { return offset; }
    double getZoom() const noexcept { return zoom; }

    /** Changes only the colours. */
    void setEditable(bool editable);

    /** The hovered target; repaints the old and the new one's area. */
    void setHighlight(Target target);
    Target getHighlight() const noexcept { return highlight; }

    /** Selects exactly the handles and segments in the set; repaints those that changed. */
    void setSelection(const std::set<Target>& selection);
    bool isSelected(Target target) const;

    /** The handle within 6 pixels (nearest, lowest index on a tie), else the curve near the point, else
     * nothing. */
    Target findTarget(juce::Point<float> point);

    /** The handles and segments a lasso rectangle touches. */
    std::set<Target> getTargetsIn(juce::Rectangle<float> area) const;
    std::set<Target> getAllTargets() const;

    /** Empty for nothing and for an index without a segment. */
    juce::Rectangle<float> getTargetBounds(Target target) const;

    /** The colour of a handle or segment. */
    static juce::Colour colourFor(bool editable, bool selected, bool hovered);

    /**
        The points of a segment's curve in a box of width by height with the
        box's top-left at (0, 0), sampled so that the chord between two
        neighbours strays less than half a pixel from the curve, never
        splitting an interval of a pixel or less.
    */
    static std::vector<juce::Point<float>> sampleCurve(float width, float height, double curve, bool rising);

    void paint(juce::Graphics&) override;
    void resized() override;

private:
    struct Entry;

    juce::Rectangle<float> areaOf(Target target) const;
    const juce::Path& pathOf(Entry& entry);

    Model* model;
    std::vector<Entry> cache;
    double offset = 0.0;
    double zoom = 100.0;
    Target highlight;
    bool editable = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(CurveView)
};
