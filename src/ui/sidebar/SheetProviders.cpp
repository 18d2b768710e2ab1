/*
 * Ties an inspected object to the sheet the lookup makes for it and to the event that tells of its
 * removal. ObjectProvider holds the common part: a flag that closes createProperties(), and
 * leave(), which sets the flag, unregisters and notifies. Each derived class registers in its
 * constructor, calls leave() from its own event and unregisters in its destructor if that has not
 * happened yet. The factories at the end create them as shared pointers, which leave() depends on.
 */
#include "ui/sidebar/SheetProviders.h"

#include "arrangement/AutomationCurves.h"
#include "arrangement/Curve.h"
#include "hosting/mixer/Mixer.h"
#include "hosting/mixer/PluginConfig.h"
#include "hosting/mixer/Track.h"
#include "patch/descriptors/ModuleTypeInfo.h"
#include "patch/operators/Operator.h"
#include "patterns/PLRow.h"
#include "patterns/Playlist.h"
#include "timing/pools/AudioFile.h"
#include "timing/pools/AudioPool.h"
#include "timing/pools/MidiPool.h"
#include "timing/pools/MidiPoolElement.h"
#include "ui/sidebar/SheetLookup.h"
#include "widgets/properties/Properties.h"

namespace
{

/** The sheet while the object is there, and one announcement of its leaving. */
class ObjectProvider : public PropertiesProvider, public std::enable_shared_from_this<ObjectProvider>
{
public:
    ObjectProvider(SheetLookup& lookup, const juce::String& objectTitle) : sheets(lookup), title(objectTitle)
    {
    }

    juce::String getPropertiesTitle() override { return title; }

    std::unique_ptr<Properties> createProperties(PropertiesDisplay& display, EditorBase& editor) override
    {
        // Once the object has left, makeSheet() is not reached, so no reference to it is handed to
        // the lookup.
        return gone ? nullptr : makeSheet(display, editor);
    }

protected:
    virtual std::unique_ptr<Properties> makeSheet(PropertiesDisplay& display, EditorBase& editor) = 0;
    /** Lets go of the object's removal event; called once, by the leaving or by the destructor. */
    virtual void stopWatching() = 0;

    bool isGone() const noexcept { return gone; }

    void leave()
    {
        // A second event for the same loss, or one arriving during the announcement, ends here, so
        // the listeners hear of it once.
        if (gone)
            return;

        // Set before any call out: a listener that asks for a sheet during the announcement gets
        // null, and a destructor run afterwards does not unregister a second time.
        gone = true;
        // Unregistering may go through the object itself, so it belongs inside the removal event
        // and ahead of the listeners' reactions.
        stopWatching();
        // The sidebar may hold the last share, which it drops while it hears of the leaving.
        const auto keepAlive = shared_from_this();
        notifyDisposed();
    }

    SheetLookup& sheets;

private:
    // Fixed at construction. PluginProvider passes an empty one and overrides the getter instead.
    const juce::String title;
    // Turns true once and is never set back.
    bool gone = false;
};

class ModuleProvider final : public ObjectProvider, private Operator::Listener
{
public:
    ModuleProvider(Operator& o, SheetLookup& lookup)
        : ObjectProvider(lookup, operators::getLongName(o.getType())), op(o)
    {
        op.addListener(this);
    }

    // Unregisters when the provider goes before its object does. Each derived class does this
    // itself, because in the base destructor stopWatching() would be pure virtual and the derived
    // members already destroyed.
    ~ModuleProvider() override
    {
        if (!isGone())
            stopWatching();
    }

private:
    std::unique_ptr<Properties> makeSheet(PropertiesDisplay& display, EditorBase& editor) override
    {
        return sheets.makeModuleSheet(op, display, editor);
    }

    void stopWatching() override { op.removeListener(this); }
    // The argument needs no comparison, since this provider is registered with its own operator
    // only.
    void operatorRemoved(Operator*) override { leave(); }

    Operator& op;
};

class TrackProvider final : public ObjectProvider, private Disposer<mixer::Track*>::Listener
{
public:
    TrackProvider(mixer::Track& t, SheetLookup& lookup) : ObjectProvider(lookup, "Track"), track(t)
    {
        // The mixer announces its tracks through one disposer, so disposing() has to pick out the
        // track meant.
        track.getMixer().addDisposalListener(this);
    }

    ~TrackProvider() override
    {
        if (!isGone())
            stopWatching();
    }

private:
    std::unique_ptr<Properties> makeSheet(PropertiesDisplay& display, EditorBase& editor) override
    {
        return sheets.makeTrackSheet(track, display, editor);
    }

    // The mixer is reached through the track, so the removal event has to come while the track can
    // still be used.
    void stopWatching() override { track.getMixer().removeDisposalListener(this); }

    void disposing(mixer::Track* disposed) override
    {
        if (disposed == &track)
            leave();
    }

    mixer::Track& track;
};

// A plug-in announces no removal of its own: its track says when it leaves the chain, and the mixer
// when the track goes. A plug-in moved to another track has left this one.
class PluginProvider final : public ObjectProvider,
                             private mixer::Track::Listener,
                             private Disposer<mixer::Track*>::Listener
{
public:
    PluginProvider(mixer::Track& t, mixer::PluginConfig& p, SheetLookup& lookup)
        : ObjectProvider(lookup, {}), track(t), plugin(p), nodeId(p.getNodeId())
    {
        // Two registrations, because either the track or the mixer can bring the news;
        // stopWatching() must undo both.
        track.addListener(this);
        track.getMixer().addDisposalListener(this);
    }

    ~PluginProvider() override
    {
        if (!isGone())
            stopWatching();
    }

    // The class name is known only once the plug-in is made.
    juce::String getPropertiesTitle() override { return isGone() ? juce::String() : plugin.getClassName(); }

private:
    std::unique_ptr<Properties> makeSheet(PropertiesDisplay& display, EditorBase& editor) override
    {
        return sheets.makePluginSheet(track, plugin, display, editor);
    }

    void stopWatching() override
    {
        track.removeListener(this);
        track.getMixer().removeDisposalListener(this);
    }

    void pluginsChanged(mixer::Track*, int leaving) override
    {
        // For a provider of node 7, a leaving 7 ends it, while another number only means that the
        // chain changed elsewhere.
        if (leaving == nodeId)
            leave();
    }

    void routingChanged(mixer::Track*) override
    {
        // The mixer is asked who owns the node now. If node 7 has gone to another track, or to
        // none, the answer differs from this track and the provider ends, although the plug-in
        // itself may live on.
        if (track.getMixer().findTrackOwningNode(nodeId) != &track)
            leave();
    }

    void disposing(mixer::Track* disposed) override
    {
        if (disposed == &track)
            leave();
    }

    mixer::Track& track;
    mixer::PluginConfig& plugin;
    // Copied at construction, so the track's events can be matched without reaching for the
    // plug-in.
    const int nodeId;
};

/** An object whose owner announces its removal through a disposer (curves, scenes). */
template <typename T>
class DisposedObjectProvider final : public ObjectProvider, private Disposer<T*>::Listener
{
public:
    using MakeSheet = std::unique_ptr<Properties> (SheetLookup::*)(T&, PropertiesDisplay&, EditorBase&);

    // The owner's disposer is kept by reference, so unregistering later does not need the object.
    DisposedObjectProvider(Disposer<T*>& owner, T& shown, SheetLookup& lookup,
                           const juce::String& objectTitle, MakeSheet maker)
        : ObjectProvider(lookup, objectTitle), disposer(owner), object(shown), make(maker)
    {
        disposer.addListener(this);
    }

    ~DisposedObjectProvider() override
    {
        if (!isGone())
            stopWatching();
    }

private:
    std::unique_ptr<Properties> makeSheet(PropertiesDisplay& display, EditorBase& editor) override
    {
        // Calls the lookup method the factory chose. The methods are virtual, so a pointer to
        // SheetLookup::makeCurveSheet still runs the override of the actual lookup.
        return (sheets.*make)(object, display, editor);
    }

    void stopWatching() override { disposer.removeListener(this); }

    void disposing(T* disposed) override
    {
        // Only addresses are compared; the removal of a sibling leaves this provider registered.
        if (disposed == &object)
            leave();
    }

    Disposer<T*>& disposer;
    T& object;
    const MakeSheet make;
};

// The pools tell only that they changed: an entry no longer listed has left.
class MidiFileProvider final : public ObjectProvider, private Broadcaster::Listener
{
public:
    MidiFileProvider(std::shared_ptr<midi::PoolElement> shown, SheetLookup& lookup)
        : ObjectProvider(lookup, "MIDI File"), element(std::move(shown))
    {
        // The pool is reached through the member, since the argument has been moved from by now.
        element->getPool().addListener(this);
    }

    ~MidiFileProvider() override
    {
        if (!isGone())
            stopWatching();
    }

private:
    std::unique_ptr<Properties> makeSheet(PropertiesDisplay& display, EditorBase& editor) override
    {
        return sheets.makeMidiFileSheet(element, display, editor);
    }

    void stopWatching() override { element->getPool().removeListener(this); }

    void broadcasterChanged(Broadcaster&) override
    {
        auto& pool = element->getPool();
        // An element that is not listed has no valid index. Broadcasts about other changes of the
        // pool find a valid one and change nothing here.
        if (!pool.isValidIndex(pool.indexOf(element.get())))
            leave();
    }

    // The share keeps the element alive after it has left the pool, so stopWatching() can still
    // ask it for that pool.
    const std::shared_ptr<midi::PoolElement> element;
};

class AudioFileProvider final : public ObjectProvider, private Broadcaster::Listener
{
public:
    // The pool is taken from the file now, while the file is there, so unregistering later goes to
    // the pool directly.
    AudioFileProvider(audio::AudioFile& shown, SheetLookup& lookup)
        : ObjectProvider(lookup, "Audio File"), pool(shown.getPool()), file(shown)
    {
        pool.addListener(this);
    }

    ~AudioFileProvider() override
    {
        if (!isGone())
            stopWatching();
    }

private:
    std::unique_ptr<Properties> makeSheet(PropertiesDisplay& display, EditorBase& editor) override
    {
        return sheets.makeAudioFileSheet(file, display, editor);
    }

    void stopWatching() override { pool.removeListener(this); }

    // The pool deletes an entry before it broadcasts: the file is compared, never reached.
    void broadcasterChanged(Broadcaster&) override
    {
        if (!pool.containsFile(&file))
            leave();
    }

    audio::AudioPool& pool;
    audio::AudioFile& file;
};

} // namespace

std::shared_ptr<PropertiesProvider> makeModuleProvider(Operator& op, SheetLookup& sheets)
{
    // shared_from_this() in leave() works only for an object owned by a shared_ptr, so the
    // providers are to be created this way and not as plain locals or through a unique_ptr.
    return std::make_shared<ModuleProvider>(op, sheets);
}

std::shared_ptr<PropertiesProvider> makeTrackProvider(mixer::Track& track, SheetLookup& sheets)
{
    return std::make_shared<TrackProvider>(track, sheets);
}

std::shared_ptr<PropertiesProvider> makePluginProvider(mixer::Track& track, mixer::PluginConfig& plugin,
                                                       SheetLookup& sheets)
{
    return std::make_shared<PluginProvider>(track, plugin, sheets);
}

std::shared_ptr<PropertiesProvider> makeCurveProvider(arrange::AutomationCurves& curves,
                                                      arrange::Curve& curve, SheetLookup& sheets)
{
    // The template argument, disposer, title and lookup method are all that set a curve's provider
    // apart from a scene's.
    return std::make_shared<DisposedObjectProvider<arrange::Curve>>(
        curves.getDisposer(), curve, sheets, "Automation Curve", &SheetLookup::makeCurveSheet);
}

std::shared_ptr<PropertiesProvider> makeMidiFileProvider(std::shared_ptr<midi::PoolElement> element,
                                                         SheetLookup& sheets)
{
    return std::make_shared<MidiFileProvider>(std::move(element), sheets);
}

std::shared_ptr<PropertiesProvider> makeAudioFileProvider(audio::AudioFile& file, SheetLookup& sheets)
{
    return std::make_shared<AudioFileProvider>(file, sheets);
}

std::shared_ptr<PropertiesProvider> makeSceneProvider(pattern::Playlist& playlist, pattern::PLRow& scene,
                                                      SheetLookup& sheets)
{
    // The row disposer speaks for the playlist's rows; the provider picks out its scene by
    // address.
    return std::make_shared<DisposedObjectProvider<pattern::PLRow>>(playlist.getRowDisposer(), scene, sheets,
                                                                    "Scene", &SheetLookup::makeSceneSheet);
}
