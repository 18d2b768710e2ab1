/*
 * Computes cable shapes from points alone, without touching components. route() yields the canvas
 * points on which everything else here works: cornerPoints() and makePath() round them for
 * drawing, while routeMeetsRect(), nodesInRect() and routeBounds() test the straight, unrounded
 * segments. An empty route passes through all of them and gives empty results or false.
 */
#include "ui/pages/graph/CableGeometry.h"

#include "ui/pages/graph/RackGeometry.h"

#include <cmath>

namespace rack::cable
{

Points route(const patch::CableConfig& config, std::optional<juce::Point<int>> outletAnchor,
             std::optional<juce::Point<int>> inletAnchor)
{
    if (!outletAnchor.has_value() || !inletAnchor.has_value())
        return {};

    // Stored points are patch coordinates; the automatic rule depends only on differences.
    auto points = config.computeRoute(toPatch(*outletAnchor), toPatch(*inletAnchor));
    for (auto& point : points)
        point = toCanvas(point);
    return points;
}

// For (0,0), (100,0), (100,12) the corner is replaced by (90,0), 10 before it, and (100,6), half
// of the short segment after it. Taking at most half keeps the cuts of two neighbouring corners
// from overlapping. The zero checks avoid a division by zero where points coincide.
std::vector<juce::Point<float>> cornerPoints(const Points& route)
{
    std::vector<juce::Point<float>> list;
    if (route.empty())
        return list;

    list.reserve(route.size() * 2);
    list.push_back(route.front().toFloat());
    for (size_t i = 1; i + 1 < route.size(); ++i)
    {
        const auto a = route[i - 1].toFloat(), p = route[i].toFloat(), b = route[i + 1].toFloat();
        const float before = a.getDistanceFrom(p), after = p.getDistanceFrom(b);
        list.push_back(before == 0.0f ? p : p + (a - p) * (juce::jmin(before / 2.0f, 10.0f) / before));
        list.push_back(after == 0.0f ? p : p + (b - p) * (juce::jmin(after / 2.0f, 10.0f) / after));
    }
    if (route.size() > 1)
        list.push_back(route.back().toFloat());
    return list;
}

juce::Path makePath(const Points& route)
{
    juce::Path path;
    const auto list = cornerPoints(route);
    if (list.empty())
        return path;

    path.startNewSubPath(list.front());
    // After the start, the list holds pairs around each corner and then the end. For i = 1 the
    // line runs to list[1] and the curve to list[2] around route[1]; the last line has no partner,
    // which ends the loop.
    for (size_t i = 1; i < list.size(); i += 2)
    {
        path.lineTo(list[i]);
        if (i + 1 >= list.size())
            break;
        path.quadraticTo(route[(i + 1) / 2].toFloat(), list[i + 1]);
    }
    return path;
}

// The inlet flag matters for kind 0 alone; kinds other than 0 and 2 share the default colour.
juce::Colour colourFor(int kind, bool inletFlag, bool faded)
{
    juce::Colour colour;
    switch (kind)
    {
    case 0:
        colour = juce::Colour(inletFlag ? 0xff8bb664 : 0xffced7d6);
        break;
    case 2:
        colour = juce::Colour(0xffe74c3c);
        break;
    default:
        colour = juce::Colour(0xff84b5e8);
        break;
    }
    return faded ? colour.withAlpha(0.3f) : colour;
}

namespace
{

// Left and top edges belong to the area, right and bottom do not: an area from 0 with width 10
// holds x = 9 but not x = 10.
bool insideHalfOpen(juce::Point<int> p, juce::Rectangle<int> area)
{
    return area.getX() <= p.x && p.x < area.getRight() && area.getY() <= p.y && p.y < area.getBottom();
}

double cross(double ax, double ay, double bx, double by)
{
    return ax * by - ay * bx;
}

bool onSpan(double value, double a, double b)
{
    return juce::jmin(a, b) <= value && value <= juce::jmax(a, b);
}

// Parametric intersection of p1-p2 with q1-q2, both parameters within 0..1; collinear pieces
// count when they overlap.
bool segmentsMeet(juce::Point<double> p1, juce::Point<double> p2, juce::Point<double> q1,
                  juce::Point<double> q2)
{
    const auto r = p2 - p1, s = q2 - q1, qp = q1 - p1;
    const double denominator = cross(r.x, r.y, s.x, s.y);
    // Zero means parallel pieces or one of zero length. Off the common line they cannot meet; on
    // it, either an end of q lies on p or p lies wholly within q, so testing p1 is enough for the
    // last case.
    if (denominator == 0.0)
    {
        if (cross(qp.x, qp.y, r.x, r.y) != 0.0)
            return false;
        return (onSpan(q1.x, p1.x, p2.x) && onSpan(q1.y, p1.y, p2.y)) ||
               (onSpan(q2.x, p1.x, p2.x) && onSpan(q2.y, p1.y, p2.y)) ||
               (onSpan(p1.x, q1.x, q2.x) && onSpan(p1.y, q1.y, q2.y));
    }
    // For (0,5)-(20,5) and (10,0)-(10,10) the denominator is 200 and both parameters are 100 / 200
    // = 0.5, so they meet halfway along each.
    const double t = cross(qp.x, qp.y, s.x, s.y) / denominator;
    const double u = cross(qp.x, qp.y, r.x, r.y) / denominator;
    return t >= 0.0 && t <= 1.0 && u >= 0.0 && u <= 1.0;
}

} // namespace

bool routeMeetsRect(const Points& route, juce::Rectangle<int> area)
{
    const auto a = area.toDouble();
    const juce::Point<double> corners[] = {a.getTopLeft(), a.getTopRight(), a.getBottomRight(),
                                           a.getBottomLeft()};

    for (size_t k = 1; k < route.size(); ++k)
    {
        // Needed besides the edge tests, since a segment wholly inside the area crosses no edge.
        if (insideHalfOpen(route[k - 1], area) || insideHalfOpen(route[k], area))
            return true;
        const auto from = route[k - 1].toDouble(), to = route[k].toDouble();
        for (int edge = 0; edge < 4; ++edge)
            if (segmentsMeet(from, to, corners[edge], corners[(edge + 1) % 4]))
                return true;
    }
    return false;
}

std::vector<int> nodesInRect(const Points& route, juce::Rectangle<int> area)
{
    std::vector<int> nodes;
    const auto grown = area.expanded(2);
    // The results are indices into the route, from 1 to size - 2, so they shift when points are
    // added or removed.
    for (size_t k = 1; k + 1 < route.size(); ++k)
        if (insideHalfOpen(route[k], grown))
            nodes.push_back((int)k);
    return nodes;
}

juce::Rectangle<int> routeBounds(const Points& route)
{
    // A straight horizontal or vertical route still gives a rectangle of zero height or width,
    // which JUCE counts as empty.
    if (route.size() < 2)
        return {};
    return juce::Rectangle<int>::findAreaContainingPoints(route.data(), (int)route.size());
}

} // namespace rack::cable
