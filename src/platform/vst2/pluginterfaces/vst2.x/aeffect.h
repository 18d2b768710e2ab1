// Our VST 2 interface header: the distribution's clean-room declarations, with
// the one type whose layout they leave open declared the way hosts and plug-ins
// actually lay it out in memory (eight speakers inline). Without this, a host
// that fills a speaker arrangement writes past the end of a heap block.
#pragma once

#define FST2VST 1
#define VstSpeakerArrangement tav_fstOpenSpeakerArrangement
#include <pluginterfaces/fst/fst.h>
#undef VstSpeakerArrangement

struct VstSpeakerArrangement
{
    VstInt32 type;
    VstInt32 numChannels;
    VstSpeakerProperties speakers[8];
};
