// Our VST 2 interface header: the distribution's clean-room declarations, with
// every type that a host and a plug-in hand each other declared the way hosts
// and plug-ins actually lay it out in memory (64-bit Linux), and the constants
// whose values the clean-room header leaves open or guesses given the values
// that binaries use. The distribution's own versions are renamed away before
// it is included and ours are declared after it.
//
// What goes wrong without this, each time with JUCE on one side:
// - speaker arrangements hold eight speakers inline: a host filling one would
//   write past the end of a heap block;
// - pin properties carry 48 reserved bytes after the short label: the plug-in
//   side writes the short label with its terminator, one byte past the short
//   form, which lands on the host's stack;
// - time info ends after the flags, with the SMPTE offset and frame rate
//   before the clock: the short form reads eight bytes past a real host's
//   block, and both sides put the SMPTE fields where the other doesn't look;
// - a MIDI event's note length and offset are 32-bit, a sysex event's byte
//   count is 32-bit with the padding after it, and the effect's flags are
//   32-bit with 56 reserved bytes closing the effect;
// - the pin flags are distinct bits (the clean-room header makes them all 0),
//   and vendor and product strings are at most 64 bytes (not 128).
//
// Every layout is pinned down below with static_asserts, so a change in the
// distribution's header can't move a field unnoticed.
#pragma once

#define FST2VST 1

#define AEffect tav_fstOpenEffect
#define AEffectDispatcherProc tav_fstOpenDispatcherProc
#define AEffectProcessProc tav_fstOpenProcessProc
#define AEffectProcessDoubleProc tav_fstOpenProcessDoubleProc
#define AEffectSetParameterProc tav_fstOpenSetParameterProc
#define AEffectGetParameterProc tav_fstOpenGetParameterProc
#define audioMasterCallback tav_fstOpenHostCallback
#define VstEvent tav_fstOpenEvent
#define VstEvents tav_fstOpenEvents
#define VstMidiEvent tav_fstOpenMidiEvent
#define VstMidiSysexEvent tav_fstOpenSysexEvent
#define VstTimeInfo tav_fstOpenTimeInfo
#define VstPinProperties tav_fstOpenPinProperties
#define VstSpeakerArrangement tav_fstOpenSpeakerArrangement
#define VstSmpteFrameRate tav_fstOpenSmpteFrameRate
#define kVstSmpte24fps tav_fstOpenSmpte24fps
#define kVstSmpte25fps tav_fstOpenSmpte25fps
#define kVstSmpte2997fps tav_fstOpenSmpte2997fps
#define kVstSmpte30fps tav_fstOpenSmpte30fps
#define kVstSmpte2997dfps tav_fstOpenSmpte2997dfps
#define kVstSmpte30dfps tav_fstOpenSmpte30dfps
#define kVstSmpteFilm16mm tav_fstOpenSmpteFilm16mm
#define kVstSmpteFilm35mm tav_fstOpenSmpteFilm35mm
#define kVstSmpte239fps tav_fstOpenSmpte239fps
#define kVstSmpte249fps tav_fstOpenSmpte249fps
#define kVstSmpte599fps tav_fstOpenSmpte599fps
#define kVstSmpte60fps tav_fstOpenSmpte60fps
#define kVstPinIsActive tav_fstOpenPinIsActive
#define kVstPinIsStereo tav_fstOpenPinIsStereo
#define kVstPinUseSpeaker tav_fstOpenPinUseSpeaker
#define kVstAutomationReading tav_fstOpenAutomationReading
#define kVstAutomationWriting tav_fstOpenAutomationWriting
#define kVstMaxProductStrLen tav_fstOpenMaxProductStrLen
#define kVstMaxVendorStrLen tav_fstOpenMaxVendorStrLen
#define kVstLangEnglish tav_fstOpenLangEnglish

#include <pluginterfaces/fst/fst.h>

#undef AEffect
#undef AEffectDispatcherProc
#undef AEffectProcessProc
#undef AEffectProcessDoubleProc
#undef AEffectSetParameterProc
#undef AEffectGetParameterProc
#undef audioMasterCallback
#undef VstEvent
#undef VstEvents
#undef VstMidiEvent
#undef VstMidiSysexEvent
#undef VstTimeInfo
#undef VstPinProperties
#undef VstSpeakerArrangement
#undef VstSmpteFrameRate
#undef kVstSmpte24fps
#undef kVstSmpte25fps
#undef kVstSmpte2997fps
#undef kVstSmpte30fps
#undef kVstSmpte2997dfps
#undef kVstSmpte30dfps
#undef kVstSmpteFilm16mm
#undef kVstSmpteFilm35mm
#undef kVstSmpte239fps
#undef kVstSmpte249fps
#undef kVstSmpte599fps
#undef kVstSmpte60fps
#undef kVstPinIsActive
#undef kVstPinIsStereo
#undef kVstPinUseSpeaker
#undef kVstAutomationReading
#undef kVstAutomationWriting
#undef kVstMaxProductStrLen
#undef kVstMaxVendorStrLen
#undef kVstLangEnglish

// The clean-room header defines this name for its own use; ours is the struct.
#undef _fstEffect

struct AEffect;

typedef VstIntPtr (*AEffectDispatcherProc)(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                           void* ptr, float opt);
typedef VstIntPtr (*audioMasterCallback)(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                         void* ptr, float opt);
typedef void (*AEffectProcessProc)(AEffect* effect, float** inputs, float** outputs, VstInt32 sampleFrames);
typedef void (*AEffectProcessDoubleProc)(AEffect* effect, double** inputs, double** outputs,
                                         VstInt32 sampleFrames);
typedef void (*AEffectSetParameterProc)(AEffect* effect, VstInt32 index, float parameter);
typedef float (*AEffectGetParameterProc)(AEffect* effect, VstInt32 index);

struct AEffect
{
    VstInt32 magic;
    AEffectDispatcherProc dispatcher;
    AEffectProcessProc process;
    AEffectSetParameterProc setParameter;
    AEffectGetParameterProc getParameter;
    VstInt32 numPrograms;
    VstInt32 numParams;
    VstInt32 numInputs;
    VstInt32 numOutputs;
    VstInt32 flags;
    VstIntPtr resvd1;
    VstIntPtr resvd2;
    VstInt32 initialDelay;
    VstInt32 realQualities;
    VstInt32 offQualities;
    float ioRatio;
    void* object;
    void* user;
    VstInt32 uniqueID;
    VstInt32 version;
    AEffectProcessProc processReplacing;
    AEffectProcessDoubleProc processDoubleReplacing;
    char future[56];
};

enum
{
    kVstMaxProductStrLen = 64,
    kVstMaxVendorStrLen = 64,
    kVstLangEnglish = 1,
    kVstPinIsActive = 1 << 0,
    kVstPinIsStereo = 1 << 1,
    kVstPinUseSpeaker = 1 << 2,
    kVstAutomationWriting = 1 << 6,
    kVstAutomationReading = 1 << 7,
};

enum VstSmpteFrameRate
{
    kVstSmpte24fps = 0,
    kVstSmpte25fps = 1,
    kVstSmpte2997fps = 2,
    kVstSmpte30fps = 3,
    kVstSmpte2997dfps = 4,
    kVstSmpte30dfps = 5,
    kVstSmpteFilm16mm = 6,
    kVstSmpteFilm35mm = 7,
    kVstSmpte239fps = 10,
    kVstSmpte249fps = 11,
    kVstSmpte599fps = 12,
    kVstSmpte60fps = 13,
};

struct VstEvent
{
    VstInt32 type;
    VstInt32 byteSize;
    VstInt32 deltaFrames;
    VstInt32 flags;
    char data[16];
};

// The list is as long as numEvents says; two slots is the declared minimum.
struct VstEvents
{
    VstInt32 numEvents;
    VstIntPtr reserved;
    VstEvent* events[2];
};

struct VstMidiEvent
{
    VstInt32 type;
    VstInt32 byteSize;
    VstInt32 deltaFrames;
    VstInt32 flags;
    VstInt32 noteLength;
    VstInt32 noteOffset;
    char midiData[4];
    char detune;
    char noteOffVelocity;
    char reserved1;
    char reserved2;
};

struct VstMidiSysexEvent
{
    VstInt32 type;
    VstInt32 byteSize;
    VstInt32 deltaFrames;
    VstInt32 flags;
    VstInt32 dumpBytes;
    VstIntPtr resvd1;
    char* sysexDump;
    VstIntPtr resvd2;
};

struct VstTimeInfo
{
    double samplePos;
    double sampleRate;
    double nanoSeconds;
    double ppqPos;
    double tempo;
    double barStartPos;
    double cycleStartPos;
    double cycleEndPos;
    VstInt32 timeSigNumerator;
    VstInt32 timeSigDenominator;
    VstInt32 smpteOffset;
    VstInt32 smpteFrameRate;
    VstInt32 samplesToNextClock;
    VstInt32 flags;
};

struct VstPinProperties
{
    char label[kVstMaxLabelLen];
    VstInt32 flags;
    VstInt32 arrangementType;
    char shortLabel[kVstMaxShortLabelLen];
    char future[48];
};

struct VstSpeakerArrangement
{
    VstInt32 type;
    VstInt32 numChannels;
    VstSpeakerProperties speakers[8];
};

// The layouts of 64-bit Linux binaries. JUCE includes this header inside a
// namespace, so no standard header may be included here: hence the builtin.
#define TAV_VST2_AT(type, field, offset)                                                                     \
    static_assert(__builtin_offsetof(type, field) == (offset), #type "." #field)
static_assert(sizeof(void*) == 8 && sizeof(VstIntPtr) == 8 && sizeof(VstInt32) == 4, "64-bit Linux ABI");

static_assert(sizeof(AEffect) == 192, "AEffect");
TAV_VST2_AT(AEffect, dispatcher, 8);
TAV_VST2_AT(AEffect, numPrograms, 40);
TAV_VST2_AT(AEffect, flags, 56);
TAV_VST2_AT(AEffect, resvd1, 64);
TAV_VST2_AT(AEffect, initialDelay, 80);
TAV_VST2_AT(AEffect, ioRatio, 92);
TAV_VST2_AT(AEffect, object, 96);
TAV_VST2_AT(AEffect, uniqueID, 112);
TAV_VST2_AT(AEffect, processReplacing, 120);
TAV_VST2_AT(AEffect, processDoubleReplacing, 128);
TAV_VST2_AT(AEffect, future, 136);

static_assert(sizeof(VstEvent) == 32, "VstEvent");
TAV_VST2_AT(VstEvent, deltaFrames, 8);
TAV_VST2_AT(VstEvent, data, 16);

static_assert(sizeof(VstEvents) == 32, "VstEvents");
TAV_VST2_AT(VstEvents, reserved, 8);
TAV_VST2_AT(VstEvents, events, 16);

static_assert(sizeof(VstMidiEvent) == 32, "VstMidiEvent");
TAV_VST2_AT(VstMidiEvent, noteLength, 16);
TAV_VST2_AT(VstMidiEvent, noteOffset, 20);
TAV_VST2_AT(VstMidiEvent, midiData, 24);
TAV_VST2_AT(VstMidiEvent, detune, 28);
TAV_VST2_AT(VstMidiEvent, noteOffVelocity, 29);

static_assert(sizeof(VstMidiSysexEvent) == 48, "VstMidiSysexEvent");
TAV_VST2_AT(VstMidiSysexEvent, dumpBytes, 16);
TAV_VST2_AT(VstMidiSysexEvent, resvd1, 24);
TAV_VST2_AT(VstMidiSysexEvent, sysexDump, 32);
TAV_VST2_AT(VstMidiSysexEvent, resvd2, 40);

static_assert(sizeof(VstTimeInfo) == 88, "VstTimeInfo");
TAV_VST2_AT(VstTimeInfo, cycleEndPos, 56);
TAV_VST2_AT(VstTimeInfo, timeSigNumerator, 64);
TAV_VST2_AT(VstTimeInfo, smpteOffset, 72);
TAV_VST2_AT(VstTimeInfo, smpteFrameRate, 76);
TAV_VST2_AT(VstTimeInfo, samplesToNextClock, 80);
TAV_VST2_AT(VstTimeInfo, flags, 84);

static_assert(kVstMaxLabelLen == 64 && kVstMaxShortLabelLen == 8, "pin label lengths");
static_assert(sizeof(VstPinProperties) == 128, "VstPinProperties");
TAV_VST2_AT(VstPinProperties, flags, 64);
TAV_VST2_AT(VstPinProperties, arrangementType, 68);
TAV_VST2_AT(VstPinProperties, shortLabel, 72);
TAV_VST2_AT(VstPinProperties, future, 80);

static_assert(sizeof(VstSpeakerProperties) == 112, "VstSpeakerProperties");
TAV_VST2_AT(VstSpeakerProperties, name, 16);
TAV_VST2_AT(VstSpeakerProperties, type, 80);
static_assert(sizeof(VstSpeakerArrangement) == 8 + 8 * 112, "VstSpeakerArrangement");
TAV_VST2_AT(VstSpeakerArrangement, speakers, 8);

static_assert(sizeof(ERect) == 8, "ERect");
TAV_VST2_AT(ERect, top, 0);
TAV_VST2_AT(ERect, left, 2);
TAV_VST2_AT(ERect, bottom, 4);
TAV_VST2_AT(ERect, right, 6);
#undef TAV_VST2_AT
