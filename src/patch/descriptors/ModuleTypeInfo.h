#pragma once

#include "patch/descriptors/TypeId.h"

#include <juce_core/juce_core.h>

#include <set>

/**
    What the program knows about a module type without creating an operator:
    long names, short labels, default sizes and a few classifications, keyed by
    the module type number (1 to 317; 0 is the graph itself).

    Unknown numbers never fail: they read "module", have no label of their own,
    the default sizes and false from every predicate. All functions are pure and
    may be called from any thread.
*/
class Operator;

namespace operators
{

/** A module's size in graph or panel units. */
struct ModuleSize
{
    int width;
    int height;

    bool operator==(const ModuleSize& other) const { return width == other.width && height == other.height; }
    bool operator!=(const ModuleSize& other) const { return !operator==(other); }
};

/** The module's kind as menus, the library and the properties show it; "module" for unknown numbers. */
juce::String getLongName(int type);

/** The initial "name" of a new operator: its short label, else its long name. Macro pins have an empty one.
 */
juce::String getShortName(int type);

/** The module's default size on the graph; the height is always 30. */
ModuleSize getDefaultGraphSize(int type);

/** The default size of the module's control on the panel. */
ModuleSize getDefaultPanelSize(int type);

bool isStepSequencer(int type);
bool isSend(int type);
bool isReceive(int type);
bool isMacroInlet(int type);
bool isMacroOutlet(int type);
bool isMacroPin(int type);

/**
    Whether a module of the type may be made at the level of `parent` (null for
    the patch's root level). A macro's inlet and outlet modules are its pins, so
    they exist only inside a macro. Whoever makes modules from outside data
    (fragments, library entries) asks this first.
*/
bool canPlaceAtLevel(TypeId type, Operator* parent);

/**
    A name for a new module of the type that none of `namesInUse` equals: its short
    label, else the label followed by " (2)", " (3)" and so on. Names compare
    exactly, case included. `namesInUse` holds the "name" of every operator of the
    patch, at every macro level.
*/
juce::String makeUniqueName(int type, const std::set<juce::String>& namesInUse);

} // namespace operators
