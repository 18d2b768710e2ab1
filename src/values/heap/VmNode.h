#pragma once

#include <cstddef>
#include <cstdint>

namespace vm
{

/**
    Anything the value heap can own or visit: every value, and the run-time
    holders of values (argument stores, delay lines, placeholder sets) that are
    pinned as roots or adopted by the heap.

    The only state is the link word, which chains the node into the heap's
    object list and carries the collector's mark in bit 0 and the heap's note
    of how its block is freed in bits 1 and 2 (nodes live on the real-time pool,
    which aligns them to at least 8 bytes on 64-bit). Its top byte holds a
    value's kind (vm::Object), above every address a process is given, so that
    an integer, a float or a note fits 24 bytes. A value in one of the heap's
    slabs is in no list: its address bits name its slab's SlabMarks instead,
    whose mark word a mark also sets, so that a sweep reads one word per slab rather than
    every slot.

    The mark is collector bookkeeping, not part of a value, so it may change on
    a node that everybody else sees as const: setMarked() is a const member and
    the link word is mutable.

    Audio thread only, like the heap.
*/
/** The end of a slab of the heap's that its values see: its mark word and slot size, the slots right after.
 */
struct SlabMarks
{
    // The two slot sizes, here so that a mark divides by a constant.
    static constexpr std::size_t smallSlotSize = 24;
    static constexpr std::size_t largeSlotSize = 32;

    // Bit i set: slot i's value carries the collector's mark.
    std::uint64_t marked;
    std::size_t slotSize;

    void mark(const void* slot) noexcept
    {
        const auto offset = static_cast<std::size_t>(static_cast<const unsigned char*>(slot) -
                                                     reinterpret_cast<const unsigned char*>(this + 1));
        const auto index = slotSize == smallSlotSize ? offset / smallSlotSize : offset / largeSlotSize;
        marked |= std::uint64_t(1) << index;
    }
};

class VmNode
{
public:
    VmNode() noexcept = default;
    virtual ~VmNode() = default;

    VmNode(const VmNode&) = delete;
    VmNode& operator=(const VmNode&) = delete;

    /** Sets or clears the mark of this node.

        A node that holds other nodes overrides this to pass the mark on to
        everything it holds. An override starts with
        `if (! changeMark (mark)) return;` so that a node shared by many holders
        is walked once per collection, not once per path that reaches it.
    */
    virtual void setMarked(bool mark) const { changeMark(mark); }

    bool isMarked() const noexcept { return (link & markBit) != 0; }

    /** The next node in the heap's object list, without the mark. */
    VmNode* getNext() const noexcept { return reinterpret_cast<VmNode*>(link & addressBits); }

    /** Relinks the node; the mark, the size note and the kind are kept. */
    void setNext(VmNode* next) noexcept
    {
        link = reinterpret_cast<std::uintptr_t>(next) | (link & ~addressBits);
    }

protected:
    /** Sets the kind byte; made only by a value's constructor, before anything links the node. */
    explicit VmNode(std::uint8_t kind) noexcept : link(static_cast<std::uintptr_t>(kind) << kindShift) {}

    std::uint8_t getKindByte() const noexcept { return static_cast<std::uint8_t>(link >> kindShift); }

    /** Stores the mark; false when the node already carried it (nothing to pass on). */
    bool changeMark(bool mark) const noexcept
    {
        if (isMarked() == mark)
            return false;

        link = mark ? (link | markBit) : (link & ~markBit);

        // The sweep clears the slabs' mark words: the unmarking after it leaves them alone.
        if (mark && (link & sizeNoteBits) == slabNoteBits)
            reinterpret_cast<SlabMarks*>(link & addressBits)->mark(this);

        return true;
    }

private:
    friend class Heap;
    friend class ContainerMarking;

    static constexpr std::uintptr_t markBit = 1;
    static constexpr std::uintptr_t sizeNoteShift = 1;
    static constexpr std::uintptr_t sizeNoteBits = 3 << sizeNoteShift;
    static constexpr std::uintptr_t flagBits = markBit | sizeNoteBits;
    static constexpr int kindShift = 56;
    static constexpr std::uintptr_t addressBits = ((std::uintptr_t(1) << kindShift) - 1) & ~flagBits;
    // The size note of a value in a slab; the heap's other notes are in Heap.h.
    static constexpr int slabNote = 2;
    static constexpr std::uintptr_t slabNoteBits = std::uintptr_t(slabNote) << sizeNoteShift;

    /** 0 for a node the heap knows nothing about; otherwise the heap's note of a plain value. */
    int getSizeNote() const noexcept { return static_cast<int>((link & sizeNoteBits) >> sizeNoteShift); }
    void setSizeNote(int note) noexcept
    {
        link = (link & ~sizeNoteBits) | (static_cast<std::uintptr_t>(note) << sizeNoteShift);
    }

    mutable std::uintptr_t link = 0;
};

static_assert(sizeof(std::uintptr_t) == 8, "the link word holds an address below its kind byte");

} // namespace vm
