#include "patch/clips/Arrangement.h"

#include "foundation/files/XmlHelpers.h"

#include <algorithm>

namespace arrange
{

void Arrangement::addClip(const Clip& clip)
{
    clips.push_back(std::make_unique<Clip>(clip));
}

void Arrangement::removeClipsOfPattern(int patternId)
{
    for (auto& clip : clips)
        if (clip->patternId == patternId)
            dispose(clip.get());

    clips.erase(std::remove_if(clips.begin(), clips.end(),
                               [patternId](const std::unique_ptr<Clip>& c) { return c->patternId == patternId; }),
                clips.end());
}

std::vector<Clip> Arrangement::getClipsByStart() const
{
    std::vector<Clip> result;
    result.reserve(clips.size());

    for (auto& clip : clips)
        result.push_back(*clip);

    std::stable_sort(result.begin(), result.end(), [](const Clip& a, const Clip& b) { return a.start < b.start; });
    return result;
}

void Arrangement::save(juce::XmlElement& element) const
{
    for (auto& clip : clips)
    {
        auto* child = element.createNewChildElement("Clip");
        xml::addChildText(*child, "Start", (std::int64_t)clip->start);
        xml::addChildText(*child, "PatternId", clip->patternId);
        xml::addChildText(*child, "Length", (std::int64_t)clip->length);
    }
}

bool Arrangement::load(const juce::XmlElement& element)
{
    removeAll();

    for (auto* child : element.getChildIterator())
        if (child->getTagName().equalsIgnoreCase("Clip"))
            clips.push_back(std::make_unique<Clip>(Clip{xml::getChildInt(*child, "PatternId", 0),
                                                        xml::getChildInt64(*child, "Start", 0),
                                                        xml::getChildInt64(*child, "Length", 0)}));

    broadcast();
    return true;
}

void Arrangement::removeAll()
{
    for (auto& clip : clips)
        dispose(clip.get());

    clips.clear();
}

} // namespace arrange
