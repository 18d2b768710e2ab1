#pragma once

#include "foundation/notification/Disposer.h"
#include "patch/Patch.h"

#include <map>
#include <memory>

class AttributeSubscriptions;
class Pattern;
class PatternThumbnail;
class Patterns;

namespace zu
{
class AsyncButler;
}

namespace pattern
{

/**
    The editor-wide cache of pattern thumbnails: at most one PatternThumbnail
    per Pattern, made on first request and kept until the pattern or its
    sequencer goes away.

    Views that keep thumbnail pointers between paints (the launch-grid cells)
    listen to getDisposer(), which tells them before a thumbnail is deleted
    because its pattern or its sequencer went. The cache's own destruction tells
    nobody. Message thread; the patch must outlive the cache.
*/
class PatternThumbnails : public Patch::OpCollectionListener, public Disposer<Pattern*>::Listener
{
public:
    /** Registers with the patch and with the patterns of every step sequencer in it, macros included. */
    explicit PatternThumbnails(Patch& patch);
    ~PatternThumbnails() override;

    /**
        The pattern's thumbnail, made and kept on first request. Null, with
        nothing stored, when the pattern's sequencer is not a step sequencer of
        the patch or the pattern is not of its kind.
    */
    PatternThumbnail* getThumbnail(Pattern* pattern, AttributeSubscriptions& subscriptions,
                                   zu::AsyncButler& butler);

    /** Told before a thumbnail is deleted because its pattern or sequencer went. */
    Disposer<PatternThumbnail*>& getDisposer() noexcept { return disposer; }

    int getNumThumbnails() const noexcept { return (int)thumbnails.size(); }

    void operatorAdded(Operator* op) override;
    void operatorRemoved(Operator* op) override;
    void disposing(Pattern* pattern) override;

private:
    void addSequencer(Operator* op);
    static Patterns* patternsOf(Operator* op);

    Disposer<PatternThumbnail*> disposer;
    Patch& patch;
    std::map<Pattern*, std::unique_ptr<PatternThumbnail>> thumbnails;
    std::map<int, Operator*> sequencers;

    JUCE_DECLARE_NON_COPYABLE(PatternThumbnails)
};

} // namespace pattern
