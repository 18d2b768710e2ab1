#pragma once

class OperatorFactoryImpl;

namespace operators
{

/**
    Installs the creators of the panel operators: "checkbox" (19), "rotary"
    (52), "toggle button" (53), "momentary button" (147), "xy pad" (158),
    "slider" (160), "grid" (161), "dropdown" (198), "numeric value" (203),
    "data" (207), the texts (38, 133, 185, 186), the rectangles (58, 182), the
    "LED" (105), the "keyboard" (103), the "numeric table" (90), the
    "boolean table" (99) and the "template" (50). The panel texts and the keyboard need
    the core's UI message queue: without it they make no operator. Message
    thread, once per factory.
*/
void registerPanelOperators(OperatorFactoryImpl& factory);

} // namespace operators
