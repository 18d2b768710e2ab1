#pragma once

#include "sequencers/ArpSettings.h"
#include "sequencers/ArpeggiatorOperator.h"
#include "values/grids/RowCache.h"

/**
    The arpeggiator's settings record: the operator writes the members every
    tick, and the row views are the operator's thirteen rows copied into
    private buffers (RowCache) at the first row read after the tick marked them
    stale, each only where its row changed or "numSteps" grew. Audio thread;
    the buffers are allocated by the constructor (message thread) and never again.
*/
class ArpeggiatorOperator::ArpSettingsImpl : public arp::Settings
{
public:
    explicit ArpSettingsImpl(const Rows& rows);

    const std::uint8_t* triggerRow() override { return bytes(triggerCopy); }
    const std::uint8_t* multiplyRow() override { return bytes(multiplyCopy); }
    const std::uint8_t* divideRow() override { return bytes(divideCopy); }
    const std::uint8_t* countRow() override { return bytes(countCopy); }
    const std::int8_t* octaveRow() override { return signedBytes(octaveCopy); }
    const std::int8_t* pitchRow() override { return signedBytes(pitchCopy); }
    const std::uint8_t* sourceNoteRow() override { return bytes(sourceNoteCopy); }
    const std::uint8_t* velocityRow() override { return bytes(velocityCopy); }
    const std::uint8_t* velocityOverrideRow() override { return bytes(velocityOverrideCopy); }
    const std::int8_t* velocityModRow() override { return signedBytes(velocityModCopy); }
    const std::uint8_t* gateRow() override { return bytes(gateCopy); }
    const std::uint8_t* speedRow() override { return bytes(speedCopy); }
    const std::uint8_t* probabilityRow() override { return bytes(probabilityCopy); }

private:
    struct Copy
    {
        Copy(const RowAttr& row, int kind) : row(row), cache(kind) {}
        const RowAttr& row;
        RowCache cache;
    };

    void refresh() noexcept;
    const std::uint8_t* bytes(Copy& copy) noexcept
    {
        if (rowsStale)
            refresh();
        return copy.cache.getData();
    }
    const std::int8_t* signedBytes(Copy& copy) noexcept
    {
        return reinterpret_cast<const std::int8_t*>(bytes(copy));
    }

    Copy triggerCopy, multiplyCopy, divideCopy, countCopy, octaveCopy, pitchCopy, velocityCopy,
        velocityOverrideCopy, sourceNoteCopy, velocityModCopy, gateCopy, speedCopy, probabilityCopy;
};
