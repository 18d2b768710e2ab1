#pragma once

#include "patch/cables/CableId.h"

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <memory>
#include <set>

class CompoundAction;
class Patch;

namespace arrange
{
class Lanes;
}

namespace pattern
{
class Playlist;
}

namespace module
{

/**
    The most a fragment document may ask for. The program writes far less (a
    patch holds macros nested at most Patch::maxNestingDepth deep); a document
    beyond any of them is refused as unreadable before anything is built.
*/
struct FragmentLimits
{
    /** "Module" elements at every depth together. */
    static constexpr int maxModules = 20000;
    /** "Cable" elements. */
    static constexpr int maxCables = 100000;
    /** Route points of one cable. */
    static constexpr int maxRoutePoints = 1000;
    /** Playlist rows the document may create, and cells it may set. */
    static constexpr int maxNewRows = 1000;
    static constexpr int maxCells = 100000;
};

/** The text of the "Info" child; empty for null, a missing "Info" or one without text. */
juce::String readFragmentInfo(const juce::XmlElement* fragment);

/** The "GraphArea"; (0, 0, 100, 100) for null or a document without one. */
juce::Rectangle<int> readGraphArea(const juce::XmlElement* fragment);

/** The "PanelArea"; (0, 0, 100, 100) for null or a document without one. */
juce::Rectangle<int> readPanelArea(const juce::XmlElement* fragment);

bool hasPanelArea(const juce::XmlElement& fragment);

/**
    Builds, without performing it, the one compound action that creates the
    fragment's modules (macros before what they hold) under fresh ids inside
    the macro parentId (0: the top level), then its cables, lanes, playlist
    columns, missing rows and cells.

    Top-level modules move by (dx, dy) in the graph and, when they show on the
    panel, by (panelDx, panelDy) there; routes of cables touching them move by
    (dx, dy); what lies inside a macro keeps its place. newTopIds receives the
    new ids of the top-level modules, newTopCables the new cables touching one
    (in stored form).

    Throws std::runtime_error: "modules were created with a newer version and
    cannot be imported" ("Version" not 1), "macro inlets and outlets need to be
    inside a macro", "Cable description is not correct.", and "the file cannot
    be read" for a document beyond FragmentLimits, nested deeper than the patch
    allows or holding an unknown cell kind. Nothing of the model changes. Works
    under the "C" numeric convention. Message thread.
*/
std::shared_ptr<CompoundAction> makeFragmentAction(const juce::XmlElement& fragment, Patch& patch,
                                                   arrange::Lanes& lanes, pattern::Playlist& playlist,
                                                   int parentId, int dx, int dy, int panelDx, int panelDy,
                                                   std::set<int>& newTopIds,
                                                   std::set<patch::CableId>& newTopCables);

} // namespace module
