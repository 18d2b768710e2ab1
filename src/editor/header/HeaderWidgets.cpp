/*
 * Registers a factory under each header widget's key, so that widgets can be built later by name;
 * none is created here. Widgets that need shared services get them through lambdas that capture
 * references, the others through plain functions or lambdas without captures.
 */
#include "editor/header/HeaderWidgets.h"

#include "editor/header/CPUMeterWidget.h"
#include "editor/header/ImagePanel.h"
#include "editor/header/MidiIndicator.h"
#include "editor/header/PartsetOpen.h"
#include "editor/header/PartsetSave.h"
#include "editor/header/PolyMeterWidget.h"
#include "editor/header/SvgCommandButton.h"
#include "editor/header/TempoWidget.h"
#include "editor/header/UndoRedoButton.h"
#include "editor/header/WidgetFactories.h"

void addHeaderWidgetFactories(WidgetFactories& factories, PerFrame& perFrame, AudioState& audioState,
                              UndoHandler& undoHandler)
{
    factories.add(headerwidget::svgCommandButton, &makeSvgCommandButton);
    // The captured references are used when the factory runs, so these services must outlive the
    // registered factories.
    factories.addBound(headerwidget::cpuMeter,
                       [&perFrame, &audioState] { return std::make_unique<CPUMeterWidget>(perFrame, audioState); });
    factories.addBound(headerwidget::tempo, [&perFrame] { return std::make_unique<TempoWidget>(perFrame); });
    factories.addBound(headerwidget::polyMeter, [&perFrame] { return std::make_unique<PolyMeterWidget>(perFrame); });
    // The base type is spelled out because the lambda would otherwise return a pointer to
    // PartsetOpen, and a captureless lambda converts only to a function pointer with its exact
    // return type.
    factories.add(headerwidget::partsetOpen, [] { return std::unique_ptr<Widget>(std::make_unique<PartsetOpen>()); });
    factories.add(headerwidget::partsetSave, [] { return std::unique_ptr<Widget>(std::make_unique<PartsetSave>()); });
    factories.addBound(headerwidget::undoRedo, [&perFrame, &undoHandler] {
        return std::make_unique<UndoRedoButton>(perFrame, undoHandler);
    });
    factories.add(headerwidget::scaledImagePanel, &makeScaledImagePanel);
    factories.addBound(headerwidget::midiIndicator, [&perFrame] { return std::make_unique<MidiIndicator>(perFrame); });
}
