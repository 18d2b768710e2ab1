#pragma once

#include "foundation/notification/Broadcaster.h"
#include "timing/pools/MidiPoolElement.h"
#include "values/attributes/Section.h"

#include <memory>
#include <vector>

namespace midi
{
/**
    The document section "MidiPool": the ordered MIDI files of the document,
    each kept in the section as a type-1 Standard MIDI File in JUCE's base-64
    text.

    @code
    <MidiPool>
      <PreviewHeight>40</PreviewHeight>
      <MidiFile Timestamp="1609495200000">
        <Name>Bass 1</Name><Colour>ff8cbc55</Colour>
        <OpenPropertyGroups><El>General</El></OpenPropertyGroups>
        <Data>38.MThd...</Data>
      </MidiFile>
    </MidiPool>
    @endcode

    Every change of the content goes through the actions of MidiPoolActions.h;
    the list edits here do not notify. The pool belongs to the message thread;
    the audio thread reads PoolSnapshotQueue's snapshots instead.

    Loading is all or nothing: an element whose "Data" is missing, larger
    than maxDataBytes, or not a readable MIDI file fails the load and leaves
    the pool as it was.
*/
class Pool : public Section, public Broadcaster
{
public:
    using ElementPtr = std::shared_ptr<PoolElement>;

    /** The largest MIDI file an element may hold when read from a document. */
    static constexpr int maxDataBytes = 16 * 1024 * 1024;

    Pool();
    ~Pool() override;

    int getNumElements() const noexcept { return static_cast<int>(elements.size()); }
    /** The index must be below the count. */
    PoolElement* getElement(int index) const { return elements[static_cast<size_t>(index)].get(); }
    ElementPtr getSharedElement(int index) const { return elements[static_cast<size_t>(index)]; }
    /** The first index holding the element; the count when it is absent. */
    int indexOf(const PoolElement* element) const noexcept;
    /** True when the index addresses an element. */
    bool isValidIndex(int index) const noexcept { return index >= 0 && index < getNumElements(); }

    void addElement(ElementPtr element);
    /** Before the index; the count appends. */
    void insertElement(ElementPtr element, int index);
    /** Erases every entry holding the element. */
    void removeElement(const PoolElement* element);

    int getPreviewHeight() const noexcept { return previewHeight; }
    void setPreviewHeight(int height) noexcept { previewHeight = height; }

private:
    bool doSave(juce::XmlElement& element) override;
    bool doLoad(const juce::XmlElement& element) override;
    void doSetDefault() override;
    void doClear() override;

    std::vector<ElementPtr> elements;
    int previewHeight = 40;

    JUCE_DECLARE_NON_COPYABLE(Pool)
};

/**
    Decodes a "Data" text into a MIDI file. None when the text is not JUCE's
    base-64 form, declares or holds more than maxBytes, or the bytes are not a
    complete Standard MIDI File. The declared size is checked before anything
    is allocated.
*/
std::unique_ptr<juce::MidiFile> decodeMidiData(const juce::String& text, int maxBytes = Pool::maxDataBytes);

/** A random entry of the default palette, for new elements. */
juce::Colour randomElementColour();

/** The base, else "base (2)", "base (3)"… whichever is neither taken nor an element's name (exact). */
juce::String makeUniqueElementName(const juce::String& base, const Pool& pool,
                                   const juce::StringArray& taken);

/** Channel runs in order, "1-3, 5, 10-11"; channels outside 1 to 16 ignored; "-" when none. */
juce::String formatChannelRanges(const std::set<int>& channels);
} // namespace midi
