/*
 * Turns a tag into a curve source by looking up the tag's id in the collection, and builds the
 * tags that name such a source.
 */
#include "arrangement/AutomationCurveSourceProvider.h"

#include "arrangement/AutomationCurveSource.h"
#include "arrangement/AutomationCurves.h"

namespace controller
{

namespace
{
// Shared by getOwnerId() and the tag builder, so the tags built here carry the id under which this
// provider reports itself.
constexpr const char* ownerId = "automationCurve";
} // namespace

AutomationCurveSourceProvider::AutomationCurveSourceProvider(arrange::AutomationCurves& c) : curves(c) {}

juce::String AutomationCurveSourceProvider::getOwnerId() const
{
    return ownerId;
}

std::unique_ptr<Source> AutomationCurveSourceProvider::createSource(const Tag& tag)
{
    auto* curve = curves.find(tag.getInt("Id"));
    if (curve == nullptr)
        return nullptr;

    return std::make_unique<AutomationCurveSource>(tag, curves, *curve);
}

Tag makeAutomationCurveSourceTag(int curveId)
{
    Tag tag;
    tag.setString("OwnerId", ownerId);
    tag.setInt("Id", curveId);
    return tag;
}

} // namespace controller
