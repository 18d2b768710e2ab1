/*
 * Turns a model's levels, bends and lengths into on-screen curves and handles, and answers which
 * of them lies at a point or in a rectangle. Only update reads the model: it fills one cache entry
 * per segment, and painting, hit tests, selection and bounds work from those entries. Paths are
 * kept relative to their segment's box and built by pathOf on first need. The owner has to call
 * update after changing the model, and setSelection after that when indexes moved, because the
 * selected flags sit in the entries by index.
 */
#include "widgets/controls/CurveView.h"

#include <cmath>
#include <limits>

namespace
{
constexpr float handleSize = 6.0f;
constexpr float handleHitRadius = 6.0f;
constexpr float segmentHitReach = 10.0f;
constexpr float segmentHitTolerance = 12.0f;
constexpr float strokeWidth = 1.5f;
constexpr int smallLaneHeight = 40;

/** A bend of exactly 0 or 1 (bad data) would make the exponent infinite: keep it just inside. */
double exponentFor(double curve)
{
    // Makes a rising curve reach the fraction c of its height at t = 1 - c: for 0.8 the exponent
    // is about 0.139, and 0.2 to that power is 0.8 again. For 0.5 it is 1, a straight line.
    const auto c = juce::jlimit(1.0e-6, 1.0 - 1.0e-6, curve);
    return std::log(c) / std::log(1.0 - c);
}

// A segment in its own box, with heights counted upwards from the bottom; sampleCurve turns them
// over for the screen.
struct Shape
{
    double width;
    double height;
    double exponent;
    bool rising;

    /** Height of the curve above the box's bottom at parameter t. */
    double at(double t) const { return std::pow(rising ? t : 1.0 - t, exponent) * height; }

    // Adds the points from a up to but not including b, so that two halves join without a doubled
    // point; the caller has to add the very last one.
    void sample(double a, double b, std::vector<juce::Point<float>>& points) const
    {
        const auto ya = at(a);
        const auto yb = at(b);
        const auto m = (a + b) * 0.5;

        // Splits only while the interval is wider than one pixel, which also bounds the recursion,
        // and the curve at its middle is half a pixel or more from the chord.
        if (a * width + 1.0 < b * width && std::abs((ya + yb) * 0.5 - at(m)) >= 0.5)
        {
            sample(a, m, points);
            sample(m, b, points);
            return;
        }

        points.push_back({(float)(a * width), (float)ya});
    }
};
} // namespace

struct CurveView::Entry
{
    static constexpr double unset = std::numeric_limits<double>::quiet_NaN();

    juce::Rectangle<float> segmentBounds;
    juce::Rectangle<float> handleBounds;
    // What the geometry was built from; NaN until the first build, so that it never matches.
    double level = unset;
    double pixelWidth = unset;
    double curve = unset;
    double nextLevel = unset;
    bool pathStale = true;
    bool handleSelected = false;
    bool segmentSelected = false;
    juce::Path path;

    bool built() const { return !std::isnan(level); }
};

CurveView::CurveView(Model* modelToUse) : model(modelToUse) {}

// Has to stand after the definition of Entry, since destroying the cache needs the complete type.
CurveView::~CurveView() = default;

juce::Rectangle<int> CurveView::update()
{
    const auto n = model != nullptr ? std::max(0, model->getNumSegments()) : 0;
    const auto width = (double)getWidth();
    const auto usable = getHeight() - 2.0;
    // Leaves one pixel free at the top and bottom: in a height of 102, level 1 lies at y = 1,
    // level 0 at 101 and level 0.25 at 76.
    const auto yOf = [usable](double level) { return usable + 1.0 - usable * level; };

    juce::Rectangle<float> dirty;
    const auto addDirty = [&dirty](juce::Rectangle<float> area) { dirty = dirty.getUnion(area); };

    while ((int)cache.size() > n)
    {
        const auto& gone = cache.back();

        if (gone.built())
        {
            // The 2 pixel margin covers the stroke and gives a flat segment's zero-height box an
            // area; without it getUnion would ignore the box as empty.
            addDirty(gone.segmentBounds.expanded(2.0f));
            addDirty(gone.handleBounds.expanded(2.0f));
        }

        cache.pop_back();
    }

    cache.resize((std::size_t)n);

    // Whole pixels, so that scrolling by fractions does not blur the handles.
    auto x = -std::trunc(offset);
    auto segment = n > 0 ? model->getSegment(0) : Segment();

    for (int i = 0; i < n; ++i)
    {
        const auto last = i == n - 1;
        const auto next = last ? segment : model->getSegment(i + 1);
        // Zoom divides here and so must not be 0: 4800 ticks at 100 ticks per pixel are 48 pixels.
        // The last segment ignores its length and takes what is left of the width.
        const auto pixelWidth = last ? width - x : segment.length / zoom;
        const auto nextLevel = last ? segment.level : next.level;
        const auto y = yOf(segment.level);
        const auto nextY = yOf(nextLevel);

        const auto segmentBounds =
            juce::Rectangle<double>(x, std::min(y, nextY), pixelWidth, std::abs(y - nextY)).toFloat();
        const auto handleBounds =
            juce::Rectangle<double>(x - handleSize / 2, y - handleSize / 2, handleSize, handleSize).toFloat();

        auto& entry = cache[(std::size_t)i];

        // A new entry holds NaN and so fails this comparison. A segment that merely moved counts
        // as changed too, because its box is compared as well.
        if (!(entry.level == segment.level && entry.pixelWidth == pixelWidth &&
              entry.curve == segment.curve && entry.nextLevel == nextLevel &&
              entry.segmentBounds == segmentBounds && entry.handleBounds == handleBounds))
        {
            if (entry.built())
            {
                // The old place needs repainting as well as the new one, or a moved curve would
                // leave its former image behind.
                addDirty(entry.segmentBounds.expanded(2.0f));
                addDirty(entry.handleBounds.expanded(2.0f));
            }

            entry.level = segment.level;
            entry.pixelWidth = pixelWidth;
            entry.curve = segment.curve;
            entry.nextLevel = nextLevel;
            entry.segmentBounds = segmentBounds;
            entry.handleBounds = handleBounds;
            entry.pathStale = true;
            addDirty(segmentBounds.expanded(2.0f));
            addDirty(handleBounds.expanded(2.0f));
        }

        x += pixelWidth;
        segment = next;
    }

    const auto area = dirty.getSmallestIntegerContainer();

    if (!area.isEmpty())
        repaint(area);

    return area;
}

void CurveView::setVisibleRange(double newOffset, double newZoom)
{
    if (newOffset == offset && newZoom == zoom)
        return;

    offset = newOffset;
    zoom = newZoom;
    update();
    repaint();
}

void CurveView::setEditable(bool shouldBeEditable)
{
    if (shouldBeEditable == editable)
        return;

    editable = shouldBeEditable;
    repaint();
}

juce::Rectangle<float> CurveView::areaOf(Target target) const
{
    return getTargetBounds(target).expanded(2.0f);
}

void CurveView::setHighlight(Target target)
{
    if (target == highlight)
        return;

    const auto old = highlight;
    highlight = target;

    for (const auto& t : {old, target})
    {
        const auto area = areaOf(t);

        // areaOf makes even an empty rectangle 4 by 4 pixels, so the kind has to be tested to skip
        // a target of nothing.
        if (t.kind != Target::nothing && !area.isEmpty())
            repaint(area.getSmallestIntegerContainer());
    }
}

// Goes through the entries rather than the set, so an entry no longer listed is cleared, and a
// target whose index has no entry is ignored.
void CurveView::setSelection(const std::set<Target>& selection)
{
    juce::Rectangle<float> dirty;

    for (std::size_t i = 0; i < cache.size(); ++i)
    {
        auto& entry = cache[i];
        const auto handle = selection.count({Target::handle, (int)i}) > 0;
        const auto segment = selection.count({Target::segment, (int)i}) > 0;

        if (handle != entry.handleSelected)
        {
            entry.handleSelected = handle;
            dirty = dirty.getUnion(entry.handleBounds.expanded(2.0f));
        }

        if (segment != entry.segmentSelected)
        {
            entry.segmentSelected = segment;
            dirty = dirty.getUnion(entry.segmentBounds.expanded(2.0f));
        }
    }

    if (!dirty.isEmpty())
        repaint(dirty.getSmallestIntegerContainer());
}

bool CurveView::isSelected(Target target) const
{
    if (target.index < 0 || target.index >= (int)cache.size())
        return false;

    const auto& entry = cache[(std::size_t)target.index];
    return target.kind == Target::handle    ? entry.handleSelected
           : target.kind == Target::segment ? entry.segmentSelected
                                            : false;
}

// Gives the path relative to the top-left of the segment's box: paint shifts it into place, while
// findTarget moves the point instead.
const juce::Path& CurveView::pathOf(Entry& entry)
{
    if (entry.pathStale)
    {
        // Equal levels count as rising, with a height of 0. There are at least two points even
        // then, so front is valid below.
        const auto points = sampleCurve(entry.segmentBounds.getWidth(), entry.segmentBounds.getHeight(),
                                        entry.curve, entry.level <= entry.nextLevel);
        entry.path.clear();
        entry.path.preallocateSpace((int)points.size() * 3 + 1);
        entry.path.startNewSubPath(points.front());

        for (std::size_t i = 1; i < points.size(); ++i)
            entry.path.lineTo(points[i]);

        entry.pathStale = false;
    }

    return entry.path;
}

std::vector<juce::Point<float>> CurveView::sampleCurve(float width, float height, double curve, bool rising)
{
    const Shape shape{width, height, exponentFor(curve), rising};
    std::vector<juce::Point<float>> points;
    shape.sample(0.0, 1.0, points);
    // sample leaves out the end at t = 1. For a rising segment of 100 by 50 with bend 0.5 it gives
    // (0, 0) and this adds (100, 50); turned over they become (0, 50) and (100, 0).
    points.push_back({width, rising ? height : 0.0f});

    for (auto& point : points)
        point.y = height - point.y;

    return points;
}

CurveView::Target CurveView::findTarget(juce::Point<float> point)
{
    auto nearest = -1;
    auto nearestDistance = std::numeric_limits<float>::max();

    for (std::size_t i = 0; i < cache.size(); ++i)
    {
        const auto distance = cache[i].handleBounds.getCentre().getDistanceFrom(point);

        if (distance < nearestDistance)
        {
            nearest = (int)i;
            nearestDistance = distance;
        }
    }

    if (nearest >= 0 && nearestDistance < handleHitRadius)
        return {Target::handle, nearest};

    for (std::size_t i = 0; i < cache.size(); ++i)
    {
        auto& entry = cache[i];
        const auto& bounds = entry.segmentBounds;

        // The right edge is excluded, so a border shared by two segments belongs to the later one.
        // Above and below, the box grows by the reach, since a flat segment has no height of its
        // own.
        if (point.x < bounds.getX() || point.x >= bounds.getRight() ||
            point.y < bounds.getY() - segmentHitReach || point.y >= bounds.getBottom() + segmentHitReach)
            continue;

        const auto local = point - bounds.getPosition();
        const auto& path = pathOf(entry);
        const juce::Point<float> reach(segmentHitReach, segmentHitReach);
        const juce::Point<float> across(segmentHitReach, -segmentHitReach);

        // Lays two crossing diagonals over the point and asks whether the curve meets either:
        // around (20, 30) they span x from 10 to 30 and y from 20 to 40, so a flat curve at y = 35
        // is hit at (25, 35). One diagonal would not do, as a curve running parallel to it could
        // slip past.
        if (path.intersectsLine({local - reach, local + reach}, segmentHitTolerance) ||
            path.intersectsLine({local + across, local - across}, segmentHitTolerance))
            return {Target::segment, (int)i};
    }

    return {};
}

std::set<CurveView::Target> CurveView::getTargetsIn(juce::Rectangle<float> area) const
{
    std::set<Target> found;

    for (std::size_t i = 0; i < cache.size(); ++i)
    {
        if (cache[i].handleBounds.expanded(2.0f).intersects(area))
            found.insert({Target::handle, (int)i});

        // Judged by the segment's box, not by its curve. The extra pixel gives a flat segment a
        // height, without which it would never intersect.
        if (cache[i].segmentBounds.expanded(1.0f).intersects(area))
            found.insert({Target::segment, (int)i});
    }

    return found;
}

std::set<CurveView::Target> CurveView::getAllTargets() const
{
    std::set<Target> all;

    for (std::size_t i = 0; i < cache.size(); ++i)
    {
        all.insert({Target::handle, (int)i});
        all.insert({Target::segment, (int)i});
    }

    return all;
}

juce::Rectangle<float> CurveView::getTargetBounds(Target target) const
{
    if (target.index < 0 || target.index >= (int)cache.size())
        return {};

    const auto& entry = cache[(std::size_t)target.index];

    switch (target.kind)
    {
    case Target::handle:
        return entry.handleBounds;
    case Target::segment:
        return entry.segmentBounds;
    default:
        return {};
    }
}

juce::Colour CurveView::colourFor(bool editable, bool selected, bool hovered)
{
    static constexpr juce::uint32 colours[2][2][2] = {
        {{0xff797979, 0xff696969}, {0xffcc7979, 0xfffa6969}},
        {{0xff1399cc, 0xff01b0f2}, {0xffcc6d33, 0xfffa6810}},
    };

    return juce::Colour(colours[editable ? 1 : 0][selected ? 1 : 0][hovered ? 1 : 0]);
}

void CurveView::paint(juce::Graphics& g)
{
    const auto clip = g.getClipBounds().toFloat();
    // Adds half a handle, so that one centred just past the right edge still shows its left part.
    const auto right = getWidth() + 3.0f;
    const auto allHandles = getHeight() > smallLaneHeight;
    const juce::PathStrokeType stroke(strokeWidth, juce::PathStrokeType::curved,
                                      juce::PathStrokeType::rounded);

    for (std::size_t i = 0; i < cache.size(); ++i)
    {
        auto& entry = cache[i];

        if (entry.segmentBounds.getRight() < 0.0f)
            continue;

        // Segments lie from left to right as long as no length is negative, so nothing further on
        // is in view.
        if (entry.segmentBounds.getX() > right)
            break;

        if (entry.segmentBounds.expanded(2.0f).intersects(clip))
        {
            const auto hovered = highlight == Target{Target::segment, (int)i};
            g.setColour(colourFor(editable, entry.segmentSelected, hovered));
            g.strokePath(pathOf(entry), stroke,
                         juce::AffineTransform::translation(entry.segmentBounds.getPosition()));
        }

        if (entry.handleBounds.expanded(2.0f).intersects(clip))
        {
            const auto hovered = highlight == Target{Target::handle, (int)i};

            if (allHandles || hovered || entry.handleSelected)
            {
                g.setColour(colourFor(editable, entry.handleSelected, hovered));
                g.fillEllipse(entry.handleBounds);
            }
        }
    }
}

void CurveView::resized()
{
    // Both the vertical scale and the last segment's width depend on the size.
    update();
}
