/*
 * Copies the arpeggiator's thirteen step rows into caches that the engine reads as plain bytes,
 * with all rows refreshed together at the first read after the stale mark.
 */
#include "sequencers/ArpSettingsImpl.h"

#include "values/grids/RowAttr.h"

namespace
{
// A copy's kind has to match the kind its row was created with in the operator's addRow calls.
enum RowKind
{
    bitPerStep = 0,
    signedByte = 1,
    unsignedByte = 2,
};
} // namespace

ArpeggiatorOperator::ArpSettingsImpl::ArpSettingsImpl(const Rows& rows)
    : triggerCopy(*rows.trigger, bitPerStep), multiplyCopy(*rows.multiply, unsignedByte),
      divideCopy(*rows.divide, unsignedByte), countCopy(*rows.count, unsignedByte),
      octaveCopy(*rows.octave, signedByte), pitchCopy(*rows.pitch, signedByte),
      velocityCopy(*rows.velocity, unsignedByte), velocityOverrideCopy(*rows.velocityOverride, bitPerStep),
      sourceNoteCopy(*rows.sourceNote, unsignedByte), velocityModCopy(*rows.velocityMod, signedByte),
      gateCopy(*rows.gate, unsignedByte), speedCopy(*rows.speed, unsignedByte),
      probabilityCopy(*rows.probability, unsignedByte)
{
}

void ArpeggiatorOperator::ArpSettingsImpl::refresh() noexcept
{
    // Every row is copied for the current numSteps, so that member must be set before the first
    // row read of a tick.
    for (auto* copy :
         {&triggerCopy, &multiplyCopy, &divideCopy, &countCopy, &octaveCopy, &pitchCopy, &velocityCopy,
          &velocityOverrideCopy, &sourceNoteCopy, &velocityModCopy, &gateCopy, &speedCopy, &probabilityCopy})
        copy->cache.update(copy->row, numSteps);
    rowsStale = false;
}
