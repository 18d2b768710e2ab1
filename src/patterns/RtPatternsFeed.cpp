/*
 * Either broadcaster leads to the same full repost, so the sender is ignored; the first post
 * precedes listening, and the destructor unregisters in reverse order.
 */
#include "patterns/RtPatternsFeed.h"

RtPatternsFeed::RtPatternsFeed(Patterns& patternsToFeed) : patterns(patternsToFeed)
{
    post();
    patterns.addListener(this);
    patterns.getArrangement().Broadcaster::addListener(this);
}

RtPatternsFeed::~RtPatternsFeed()
{
    patterns.getArrangement().Broadcaster::removeListener(this);
    patterns.removeListener(this);
}

void RtPatternsFeed::post()
{
    snapshots.post(patterns.makeRtSnapshot());
}

void RtPatternsFeed::broadcasterChanged(Broadcaster&)
{
    post();
}
