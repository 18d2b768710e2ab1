#pragma once

#include "ui/sheets/modules/ModuleSheetEditor.h"

class ControllerMappings;

namespace arrange
{
class Lanes;
}

namespace pattern
{
class PatternThumbnails;
}

namespace zu
{
class AsyncButler;
}

/**
    What the sheets of the step sequencers and the arpeggiator need of the
    editor beyond a module sheet's services: the pattern thumbnails and the butler that
    refreshes them, the timeline's lanes and the document's controller
    mappings; the launch grid's playlist is EditorBase::getPlaylist(). The
    editor window implements it; an editor without it, or without a playlist,
    shows these modules the basic sheet. Message thread.
*/
class SequencerSheetEditor : public ModuleSheetEditor
{
public:
    virtual pattern::PatternThumbnails& getPatternThumbnails() = 0;
    virtual zu::AsyncButler& getAsyncButler() = 0;
    virtual arrange::Lanes& getLanes() = 0;
    virtual ControllerMappings& getControllerMappings() = 0;
};
