#pragma once

#include "core/presets/PresetValidator.h"

#include <optional>
#include <vector>

class PatchLookup;
class RackSettings;

namespace preset
{
/**
    Checks the references that cross sections after a load: the graph's open
    macro level, the arrangement lanes and the launch-grid playlist must name
    operators, patterns and automation curves that exist. Reads only; message
    thread.
*/
class TavPresetValidator : public presets::PresetValidator
{
public:
    /** What the validator reads of the arrangement, the automation curves, the
        sequencers' patterns and the playlist; their owner implements it.
    */
    class References
    {
    public:
        struct Lane
        {
            int kind = 0; // 0 a sequencer lane, 1 an automation lane
            int targetId = 0;
        };

        struct Cell
        {
            int type = 0; // 0 a pattern; continue, restart and stop are not checked
            int pattern = 0;
        };

        virtual ~References() = default;
        virtual int getNumLanes() const = 0;
        virtual Lane getLane(int index) const = 0;
        virtual bool hasAutomationCurve(int curveId) const = 0;
        /** The pattern index of every clip in the sequencer's arrangement. */
        virtual std::vector<int> getClipPatterns(int sequencerId) const = 0;
        virtual bool containsPattern(int sequencerId, int pattern) const = 0;
        virtual int getNumColumns() const = 0;
        /** The sequencer operator id that keys the column. */
        virtual int getColumnId(int column) const = 0;
        virtual std::vector<int> getRowIds() const = 0;
        virtual std::optional<Cell> getCell(int rowId, int column) const = 0;
    };

    static constexpr int macroType = 14;
    static bool isStepSequencer(int typeId) noexcept;

    /** Nothing is owned. Without references only the open macro level is checked. */
    TavPresetValidator(const PatchLookup& patch, const RackSettings& rackSettings,
                       const References* references = nullptr);

    bool validate() override;

private:
    bool lanesHold() const;
    bool playlistHolds() const;

    const PatchLookup& patch;
    const RackSettings& rackSettings;
    const References* references;
};
} // namespace preset
