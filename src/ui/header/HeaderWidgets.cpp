/*
 * Fills the factory table that turns a widget type id into a new widget. Types that need nothing
 * from outside are registered with add(), while those that need the frame tick, audio state or
 * undo handler go through addBound() with a capturing lambda.
 */
#include "ui/header/HeaderWidgets.h"

#include "ui/header/CPUMeterWidget.h"
#include "ui/header/ImagePanel.h"
#include "ui/header/MidiIndicator.h"
#include "ui/header/PartsetOpen.h"
#include "ui/header/PartsetSave.h"
#include "ui/header/PolyMeterWidget.h"
#include "ui/header/SvgCommandButton.h"
#include "ui/header/TempoWidget.h"
#include "ui/header/UndoRedoButton.h"
#include "ui/header/WidgetFactories.h"

void addHeaderWidgetFactories(WidgetFactories& factories, PerFrame& perFrame, AudioState& audioState,
                              UndoHandler& undoHandler)
{
    factories.add(headerwidget::svgCommandButton, &makeSvgCommandButton);
    // Capturing these reference parameters by reference binds to the objects themselves, so the
    // lambda stays usable after this function returns, for as long as those objects live.
    factories.addBound(headerwidget::cpuMeter,
                       [&perFrame, &audioState] { return std::make_unique<CPUMeterWidget>(perFrame, audioState); });
    factories.addBound(headerwidget::tempo, [&perFrame] { return std::make_unique<TempoWidget>(perFrame); });
    factories.addBound(headerwidget::polyMeter, [&perFrame] { return std::make_unique<PolyMeterWidget>(perFrame); });
    // The explicit conversion gives the lambda the same return type as makeScaledImagePanel();
    // without it the result would be a pointer to PartsetOpen.
    factories.add(headerwidget::partsetOpen, [] { return std::unique_ptr<Widget>(std::make_unique<PartsetOpen>()); });
    factories.add(headerwidget::partsetSave, [] { return std::unique_ptr<Widget>(std::make_unique<PartsetSave>()); });
    factories.addBound(headerwidget::undoRedo, [&perFrame, &undoHandler] {
        return std::make_unique<UndoRedoButton>(perFrame, undoHandler);
    });
    factories.add(headerwidget::scaledImagePanel, &makeScaledImagePanel);
    factories.addBound(headerwidget::midiIndicator, [&perFrame] { return std::make_unique<MidiIndicator>(perFrame); });
}
