#pragma once

#include "sequencers/transforms/CellFilters.h"
#include "sequencers/transforms/RowGroup.h"
#include "sequencers/transforms/Transform.h"

#include <memory>
#include <vector>

namespace transform
{

/** Assembles a fresh transform on every call; the caller owns it. */
class Factory
{
public:
    virtual ~Factory() = default;
    virtual std::unique_ptr<Transform> create() const = 0;
};

/** The rows "Delete" clears in overwrite mode, per kind: a new route filter on every call. */
using MakeDeleteRoutes = std::unique_ptr<cell::Redirect> (*)();

std::unique_ptr<cell::Redirect> makeAuxDeleteRoutes();
std::unique_ptr<cell::Redirect> makeMonoDeleteRoutes();
std::unique_ptr<cell::Redirect> makePolyDeleteRoutes();
std::unique_ptr<cell::Redirect> makeGridDeleteRoutes();
std::unique_ptr<cell::Redirect> makeArpeggiatorDeleteRoutes();

} // namespace transform

namespace seq
{

/**
    The transform menu of one sequencer: "Copy", "Paste", "Reset", "Delete",
    "Set", "Add", "Multiply", "Invert", "Reverse", "Left Shift", "Right
    Shift", "Left Roll", "Right Roll", "Shuffle", "Select All", "Deselect
    All", "Invert Selection", each bound to the sequencer's row groups (which
    outlive the list). Message thread.
*/
class TransformsImpl : public transform::Transforms
{
public:
    TransformsImpl();
    ~TransformsImpl() override;

    void add(const juce::String& name, std::unique_ptr<transform::Factory> factory);

    int size() const override { return static_cast<int>(entries.size()); }
    juce::String getName(int index) const override;
    std::unique_ptr<transform::Transform> create(const juce::String& name) const override;

private:
    struct Entry
    {
        juce::String name;
        std::unique_ptr<transform::Factory> factory;
    };
    std::vector<Entry> entries;
};

/** Appends the 17 transforms, in menu order, over the groups (referenced, not copied). */
void addTransforms(TransformsImpl& list, const transform::RowGroups& rowGroups,
                   transform::MakeDeleteRoutes makeDeleteRoutes);

} // namespace seq
