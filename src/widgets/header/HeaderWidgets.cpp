/*
 * Fills a WidgetFactories with one maker for each kind of header widget, keyed by the names in
 * headerwidget. Makers that need no service are plain functions or captureless lambdas; the others
 * carry references to the per-frame, audio or undo objects passed in. No widget is built here,
 * only when a maker runs.
 */
#include "widgets/header/HeaderWidgets.h"

#include "widgets/header/CPUMeterWidget.h"
#include "widgets/header/ImagePanel.h"
#include "widgets/header/MidiIndicator.h"
#include "widgets/header/PartsetOpen.h"
#include "widgets/header/PartsetSave.h"
#include "widgets/header/PolyMeterWidget.h"
#include "widgets/header/SvgCommandButton.h"
#include "widgets/header/TempoWidget.h"
#include "widgets/header/UndoRedoButton.h"
#include "widgets/header/WidgetFactories.h"

// The bound lambdas keep references to these arguments, so all three must outlive every use of the
// makers registered here.
void addHeaderWidgetFactories(WidgetFactories& factories, PerFrame& perFrame, AudioState& audioState,
                              UndoHandler& undoHandler)
{
    factories.add(headerwidget::svgCommandButton, &makeSvgCommandButton);
    factories.addBound(headerwidget::cpuMeter,
                       [&perFrame, &audioState] { return std::make_unique<CPUMeterWidget>(perFrame, audioState); });
    factories.addBound(headerwidget::tempo, [&perFrame] { return std::make_unique<TempoWidget>(perFrame); });
    factories.addBound(headerwidget::polyMeter, [&perFrame] { return std::make_unique<PolyMeterWidget>(perFrame); });
    // The explicit Widget pointer makes the lambda return the base type, as makeSvgCommandButton
    // does.
    factories.add(headerwidget::partsetOpen, [] { return std::unique_ptr<Widget>(std::make_unique<PartsetOpen>()); });
    factories.add(headerwidget::partsetSave, [] { return std::unique_ptr<Widget>(std::make_unique<PartsetSave>()); });
    factories.addBound(headerwidget::undoRedo, [&perFrame, &undoHandler] {
        return std::make_unique<UndoRedoButton>(perFrame, undoHandler);
    });
    factories.add(headerwidget::scaledImagePanel, &makeScaledImagePanel);
    factories.addBound(headerwidget::midiIndicator, [&perFrame] { return std::make_unique<MidiIndicator>(perFrame); });
}
