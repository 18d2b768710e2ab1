#pragma once

#include "mappings/base/Tag.h"

namespace module
{

/** Decides whether a target tag is one of an operator's sinks. Message thread. */
class SinkMatcher
{
public:
    virtual ~SinkMatcher() = default;
    virtual bool matches(const controller::Tag& tag) const = 0;
};

/** A matcher that accepts every tag: the one pair of a module that is a target as a whole. */
SinkMatcher* makeAnySinkMatcher();

} // namespace module
