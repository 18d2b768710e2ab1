#pragma once

#include "foundation/notification/AsyncSubject.h"
#include "values/attributes/AttributeRelay.h"

#include <juce_graphics/juce_graphics.h>

#include <atomic>
#include <memory>
#include <utility>

class AttributeSubscriptions;
class Operator;
class Pattern;

namespace zu
{
class AsyncButler;
}

/**
    The miniature of one step-sequencer pattern: a filled path whose x axis is
    the ticks of one pass in play order and whose y axis (0 top, 1 bottom) is
    the pattern's pitch, part or value range.

    The path is built lazily: a change of any attribute it depends on only marks
    it stale and signals the observers (through the AsyncSubject base, on the
    message thread); the next draw or length query rebuilds it. Painting is one
    path fill under a transform, so one thumbnail can be drawn at any size in
    many places.

    Made and owned by the thumbnail cache (pattern::PatternThumbnails). Message
    thread only; the pattern and the sequencer must outlive the thumbnail.
*/
class PatternThumbnail : public AttributeRelay::Listener, public zu::AsyncSubject
{
public:
    /**
        The thumbnail of the kind the sequencer's type id names (1 mono, 2 aux,
        3 poly, 4 grid), watching its attributes; null for any other type or a
        pattern of another kind.
    */
    static std::unique_ptr<PatternThumbnail> create(Pattern* pattern, Operator* sequencer,
                                                    AttributeSubscriptions& subscriptions,
                                                    zu::AsyncButler& butler);

    ~PatternThumbnail() override;

    /** Rebuilds when stale, then fills the path into the area in the current colour. */
    void draw(juce::Graphics& g, juce::Rectangle<float> area);

    /** Rebuilds when stale; the ticks of one pass as drawn (0 for an empty picture). */
    int getLength();

    /** Rebuilds the path when it was marked stale since the last rebuild. */
    void refresh();

    /** Rebuilds when stale; a number that changes whenever the picture is rebuilt. */
    unsigned getRevision();

    /** Marks the path stale and signals the observers. Any attribute change does this. */
    void markDirty();

    Pattern* getPattern() const noexcept { return pattern; }

    /** The path as last built, in (ticks, 0..1) coordinates; call refresh() first. */
    const juce::Path& getPath() const noexcept { return path; }

    void attributeChanged(PersistableAttribute& changed) override;

protected:
    PatternThumbnail(Pattern* pattern, AttributeSubscriptions& subscriptions, zu::AsyncButler& butler);

    /** Watches the attribute, asynchronously when it notifies so, else at once. */
    void watch(PersistableAttribute* attribute);

    /** The picture and its length in ticks; an empty path and 0 when there is nothing to show. */
    virtual std::pair<juce::Path, int> buildPath() = 0;

    /** Fills the cached path (already fresh) into the area; nothing when the area is 4 pixels or less. */
    virtual void paint(juce::Graphics& g, juce::Rectangle<float> area);

private:
    AttributeRelay relay{*this};
    AttributeSubscriptions& subscriptions;
    Pattern* const pattern;
    juce::Path path;
    int length = 0;
    unsigned revision = 0;
    std::atomic<int> dirty{1};

    JUCE_DECLARE_NON_COPYABLE(PatternThumbnail)
};
