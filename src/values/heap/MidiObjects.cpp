/*
 * Compares MIDI values and keeps the byte copy that a system-exclusive message owns. The
 * comparisons settle the kind first and the payload second, so null or a value of another kind
 * gives false before any field is read. A system-exclusive message takes its bytes from the pool
 * when built and returns them to the same pool when destroyed.
 */
#include "values/heap/MidiObjects.h"

#include "foundation/memory/MemoryPool.h"

#include <cstring>

namespace vm
{

bool NoteObj::equals(const Object* other) const
{
    if (other == this)
        return true;

    // Tags are compared directly because note on and note off share this method: equal fields
    // under different tags must stay unequal.
    if (other == nullptr || other->getTag() != getTag())
        return false;

    auto* n = static_cast<const NoteObj*>(other);
    return n->key == key && n->velocity == velocity && n->channel == channel && n->uncoupled == uncoupled;
}

bool ProgramObj::equals(const Object* other) const
{
    auto* p = objectCast<ProgramObj>(other);
    return p != nullptr && p->program == program && p->channel == channel;
}

bool CcObj::equals(const Object* other) const
{
    auto* c = objectCast<CcObj>(other);
    return c != nullptr && c->controller == controller && c->value == value && c->channel == channel;
}

bool PitchBendObj::equals(const Object* other) const
{
    auto* p = objectCast<PitchBendObj>(other);
    return p != nullptr && p->value == value && p->channel == channel;
}

bool ChannelPressureObj::equals(const Object* other) const
{
    auto* p = objectCast<ChannelPressureObj>(other);
    return p != nullptr && p->pressure == pressure && p->channel == channel;
}

bool PolyPressureObj::equals(const Object* other) const
{
    auto* p = objectCast<PolyPressureObj>(other);
    return p != nullptr && p->key == key && p->pressure == pressure && p->channel == channel;
}

bool SongPositionObj::equals(const Object* other) const
{
    auto* s = objectCast<SongPositionObj>(other);
    return s != nullptr && s->position == position;
}

// A negative length is stored as 0; `source` is then not read and `bytes` stays null. If the pool
// throws, the destructor does not run, but no bytes have been taken yet.
SysexObj::SysexObj(rt::MemoryPool& p, int n, const std::uint8_t* source)
    : Object(classTag), pool(p), length(n > 0 ? n : 0)
{
    if (length > 0)
    {
        bytes = static_cast<std::uint8_t*>(pool.allocate(length));
        std::memcpy(bytes, source, static_cast<size_t>(length));
    }
}

SysexObj::~SysexObj()
{
    pool.deallocate(bytes);
}

bool SysexObj::equals(const Object* other) const
{
    if (other == this)
        return true;

    auto* s = objectCast<SysexObj>(other);
    // Lengths must match before memcmp, which would otherwise read past the shorter copy.
    return s != nullptr && s->length == length &&
           (length == 0 || std::memcmp(s->bytes, bytes, static_cast<size_t>(length)) == 0);
}

} // namespace vm
