/*
 * Provides a matcher without state that never looks at the tag, allocated with new for the caller.
 */
#include "mappings/modules/SinkMatcher.h"

namespace module
{

namespace
{
class AnySinkMatcher final : public SinkMatcher
{
public:
    bool matches(const controller::Tag&) const override { return true; }
};
} // namespace

SinkMatcher* makeAnySinkMatcher()
{
    return new AnySinkMatcher();
}

} // namespace module
