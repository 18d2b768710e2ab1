#pragma once

struct AudioState;
class PerFrame;
class UndoHandler;
class WidgetFactories;

/** The type ids of the header widgets that the editor registers. */
namespace headerwidget
{
constexpr int svgCommandButton = 3;
constexpr int cpuMeter = 5;
constexpr int tempo = 8;
constexpr int polyMeter = 9;
constexpr int partsetOpen = 12;
constexpr int partsetSave = 13;
constexpr int undoRedo = 14;
constexpr int scaledImagePanel = 24;
constexpr int midiIndicator = 26;
} // namespace headerwidget

/**
    Registers the nine header widget types; the bound ones keep references to
    the frame tick, the audio state and the undo handler, which must outlive
    the table. Message thread.
*/
void addHeaderWidgetFactories(WidgetFactories& factories, PerFrame& perFrame, AudioState& audioState,
                              UndoHandler& undoHandler);
