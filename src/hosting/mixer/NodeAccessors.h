#pragma once

#include "foundation/undo/Accessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <boost/uuid/uuid.hpp>

#include <memory>

namespace mixer
{

class Mixer;

/**
    Accessors that find a track's panner, volume, mute/solo or send node, or
    the master, again on every get(), so that an undoable parameter change
    still reaches the node after undo made the track anew (same id, new
    objects). As every accessor of the program, get() throws std::bad_cast
    when the target is gone. Message thread.
*/
std::shared_ptr<Accessor<juce::AudioProcessor>> makePanNodeAccessor(Mixer& mixer,
                                                                    const boost::uuids::uuid& trackId);
std::shared_ptr<Accessor<juce::AudioProcessor>> makeVolumeNodeAccessor(Mixer& mixer,
                                                                       const boost::uuids::uuid& trackId);
std::shared_ptr<Accessor<juce::AudioProcessor>> makeMuteSoloNodeAccessor(Mixer& mixer,
                                                                         const boost::uuids::uuid& trackId);
/** The graph's processor on the send's node while the track exists, even if the track no longer has the send.
 */
std::shared_ptr<Accessor<juce::AudioProcessor>>
makeSendNodeAccessor(Mixer& mixer, const boost::uuids::uuid& trackId, int sendNodeId);
/** Creates the mixer's default nodes first. */
std::shared_ptr<Accessor<juce::AudioProcessor>> makeMasterVolumeNodeAccessor(Mixer& mixer);

} // namespace mixer
