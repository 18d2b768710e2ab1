#pragma once

#include "widgets/properties/EditorBase.h"

class FilterGraph;
class PerFrame;

namespace controller
{
class LocalMappings;
}

namespace mixer
{
class DpiUnawarePlugins;
}

/**
    What a hosted plug-in's sheet needs of the editor beyond EditorBase: the
    plug-in graph, the frame tick that polls values, the local mappings that
    make parameter sliders mapping targets, and the list of plug-ins whose
    windows are not scaled. The editor window implements it. Message thread.
*/
class PluginSheetEditor : public EditorBase
{
public:
    virtual FilterGraph& getFilterGraph() = 0;
    virtual PerFrame& getPerFrame() = 0;
    virtual controller::LocalMappings& getLocalMappings() = 0;
    virtual mixer::DpiUnawarePlugins& getDpiUnawarePlugins() = 0;
};
