#pragma once

#include "foundation/notification/Broadcaster.h"
#include "foundation/notification/Disposer.h"
#include "patch/clips/Clip.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

namespace arrange
{

/**
    The clips of one step sequencer's patterns on the arrangement timeline,
    held by the sequencer's pattern container.

    The disposer's listeners hear of every clip before it goes. Adding and
    removing clips is silent (callers broadcast); load broadcasts. Both bases
    offer addListener() and removeListener(): the listener's type picks the
    one meant. Message thread only; the audio thread gets a copy in start
    order with every pattern snapshot.
*/
class Arrangement : public Broadcaster, public Disposer<const Clip*>
{
public:
    using Broadcaster::addListener;
    using Broadcaster::removeListener;
    using Disposer<const Clip*>::addListener;
    using Disposer<const Clip*>::removeListener;

    Arrangement() = default;
    ~Arrangement() override = default;

    int size() const noexcept { return (int)clips.size(); }
    /** The clip at an index in range. */
    const Clip& getClip(int index) const { return *clips[(size_t)index]; }

    /** Appends a clip. Silent. */
    void addClip(const Clip& clip);

    /** Tells the disposal listeners of every clip of the pattern, then removes them. Silent. */
    void removeClipsOfPattern(int patternId);

    /** Copies of the clips ordered by start (clips that start together keep their order). */
    std::vector<Clip> getClipsByStart() const;

    /** One "Clip" child per clip, with the children "Start", "PatternId" and "Length". */
    void save(juce::XmlElement& element) const;

    /**
        Tells the disposal listeners of every clip and removes it, then appends
        one clip per "Clip" child (tag compared ignoring case) with "PatternId",
        "Start" and "Length" read as integers (0 when missing), broadcasts and
        returns true.
    */
    bool load(const juce::XmlElement& element);

private:
    void removeAll();

    std::vector<std::unique_ptr<Clip>> clips;

    JUCE_DECLARE_NON_COPYABLE(Arrangement)
};

} // namespace arrange
