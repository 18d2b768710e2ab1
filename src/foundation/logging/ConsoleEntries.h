#pragma once

#include "foundation/notification/Broadcaster.h"
#include "foundation/logging/PrintBuffer.h"

#include <juce_events/juce_events.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace console
{

/** One console line. */
struct Entry
{
    int sourceId = 0;       ///< the printing operator's runtime serial; 0 for the engine
    int count = 1;          ///< how many identical consecutive messages this line stands for
    std::string sourceName; ///< the operator's name, or "(source missing)"
    std::string text;       ///< the message without its characters below the space character
};

/**
    The console: a bounded list of lines that it fills from a PrintBuffer every
    50 ms on the message thread, broadcasting once after each drain that brought
    something. Identical consecutive messages from one source share a line with a
    count.

    Each line names its source operator. The console asks its SourceNames for the
    name of a serial, and remembers every name it was given, so that a line from
    an operator deleted meanwhile still shows the name it last had.

    Message thread only.
*/
class Entries : public Broadcaster, private juce::Timer
{
public:
    /** What names the operators behind source serials (the patch). */
    class SourceNames
    {
    public:
        virtual ~SourceNames() = default;

        /** The "name" of the operator whose runtime serial this is, or nothing
            when no such operator exists now. */
        virtual std::optional<std::string> findNameOfSerial(int serial) = 0;
    };

    /** Before a batch of new lines is added, older lines are dropped down to this many. */
    static constexpr int maxEntriesBeforeBatch = 2000;

    /** Empty; starts draining `buffer` every 50 ms. Both are borrowed and must
        outlive the console. */
    Entries(SourceNames& names, PrintBuffer& buffer);
    ~Entries() override;

    int getNumEntries() const noexcept;

    /** The line at `position` (0 is the oldest), or null when there is none. The
        pointer stays valid until the next drain or clear(). */
    const Entry* getEntry(int position) const noexcept;

    /** Deletes every line and every remembered name and broadcasts; an empty
        console is left as it is and broadcasts nothing. */
    void clear();

    /** Drains the print buffer into the list now; the timer calls it. */
    void drain();

private:
    void timerCallback() override;
    std::string nameOfSource(int source);

    SourceNames& sourceNames;
    PrintBuffer& buffer;
    std::vector<std::unique_ptr<Entry>> entries;
    std::map<int, std::string> names;
};

} // namespace console
