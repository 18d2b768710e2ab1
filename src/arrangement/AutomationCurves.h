#pragma once

#include "arrangement/Curve.h"
#include "foundation/notification/Broadcaster.h"
#include "foundation/notification/Disposer.h"
#include "values/attributes/Section.h"

#include <map>
#include <memory>

namespace controller
{
class SinkProviders;
}

namespace arrange
{

/**
    The document section "AutomationCurves": the arrangement's automation
    curves, owned, keyed by id (iteration and index order are ascending id).

    The processor core creates it with its butler and registers it between
    "MixerSettings" and "Lanes". The collection broadcasts after a load; adding
    and removing curves is silent (callers wrap those edits in a notify action
    on this Broadcaster). Before any curve is deleted, other than by the
    destructor, the disposer's listeners are told, so that views, selections
    and the playback drop their pointers.

    Each curve's sink provider is in the processor's registry of mapping sink
    providers (when one is set) while the curve is here.

    Saved form: one "Curve" per curve with "Name", "Colour", its
    "CurveSegment"s and "OpenPropertyGroups"; nothing at all (save reports
    false) when there are no curves. A load that meets a curve without segments
    or whose last segment is not of length 0 removes every curve and refuses
    the element; one with more than maxCurves curves or maxSegmentsPerCurve
    segments in a curve is refused before anything is made.

    Message thread; curves' enabled flags may be set from any thread.
*/
class AutomationCurves : public Section, public Broadcaster
{
public:
    using CurveDisposer = Disposer<Curve*>;

    /**
        What a document may hold: every enabled curve is evaluated on the audio
        thread every tick, so a load beyond either refuses the element and
        leaves no curves.
    */
    static constexpr int maxCurves = 1024;
    static constexpr int maxSegmentsPerCurve = 65536;

    /** Empty. The butler is not owned and must outlive the collection and its curves. */
    explicit AutomationCurves(zu::AsyncButler& butler);

    /**
        Deletes the curves without telling the disposer's listeners; their sink
        providers leave the registry first, which must then still exist.
    */
    ~AutomationCurves() override;

    int getNumCurves() const noexcept { return (int)curves.size(); }

    /** The index-th curve in ascending id order; null outside the range. */
    Curve* curveAt(int index) const;

    /** The curve with the id; null when none. */
    Curve* find(int id) const;

    /** The smallest id, from 1 up, that no curve has. */
    int freeId() const;

    /** "automation curve", or "automation curve (n)" with the smallest free n from 2. */
    juce::String uniqueName() const;

    /**
        Creates and inserts a curve and registers its sink provider when a
        registry is set; null, and nothing created, when the id is taken. No
        broadcast.
    */
    Curve* createCurve(int id, const juce::String& name);

    /**
        Tells the disposer's listeners, takes the curve's provider out of the
        registry, then deletes the curve; nothing when there is none. No broadcast.
    */
    void removeCurve(int id);

    /**
        The processor's registry of mapping sink providers, set by the core
        after construction (null: none). The curves' providers leave the old
        registry and join the new one. Not owned: it must outlive the
        collection, or be unset first.
    */
    void setSinkProviders(controller::SinkProviders* registry);

    /** Told about each curve just before it is deleted. */
    CurveDisposer& getDisposer() noexcept { return disposer; }

private:
    bool doSave(juce::XmlElement& element) override;
    bool doLoad(const juce::XmlElement& element) override;
    void doSetDefault() override {}
    void doClear() override;

    void unregister(Curve& curve);

    bool loadCurve(const juce::XmlElement& curveElement);
    static bool fitsTheLimits(const juce::XmlElement& element);

    zu::AsyncButler& butler;
    CurveDisposer disposer;
    controller::SinkProviders* sinkProviders = nullptr;
    std::map<int, std::unique_ptr<Curve>> curves;

    JUCE_DECLARE_NON_COPYABLE(AutomationCurves)
};

} // namespace arrange
