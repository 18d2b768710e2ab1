#pragma once

#include "operators/UiOperator.h"

#include <atomic>
#include <memory>

class AttrString;
class TextUiEventProxy;

namespace ui
{
class MessageQueue;
}

/*
    Texts, rectangles and the LED: decorations and indicators with nothing to
    send. The graph texts (38, 133) and the graph rectangle (58) are drawn
    inside their module in the graph; the panel texts (186, 185), the panel
    rectangle (182) and the LED (105) are panel controls.
*/

/** A text shown inside its graph module: "text", "fontSize", "fontStyle", ("justification"), "textColour". */
class GraphTextOperator : public Operator
{
public:
    AttrString& getText() const noexcept { return *text; }

protected:
    GraphTextOperator(int id, int serial, operators::TypeId type, Operator* parent,
                      const CommonOpObjs& common, bool singleLine);

private:
    AttrString* text = nullptr;
};

/** "graph multi-line text" (38). */
class GraphMultiLineText final : public GraphTextOperator
{
public:
    static constexpr operators::TypeId typeId = 38;

    GraphMultiLineText(int id, int serial, operators::TypeId type, Operator* parent,
                       const CommonOpObjs& common);
    int accept(OperatorVisitor& visitor) override;
};

/** "graph single-line text" (133). */
class GraphSingleLineText final : public GraphTextOperator
{
public:
    static constexpr operators::TypeId typeId = 133;

    GraphSingleLineText(int id, int serial, operators::TypeId type, Operator* parent,
                        const CommonOpObjs& common);
    int accept(OperatorVisitor& visitor) override;
};

/**
    A text on the panel that the patch may replace: a string on "text" is posted
    to the UI message queue under the runtime serial (its bytes and a zero), and
    on the message thread the proxy stores it in "text", so the shown text is
    saved with the document like a typed one. The audio thread never touches the
    attribute; a text too long for the queue's free room is dropped.
*/
class PanelTextOperator : public UiOperator
{
public:
    ~PanelTextOperator() override;

    AttrString& getText() const noexcept { return *text; }

    bool doReceive(int inlet, const vm::Object* received, dataflow::CallState& state) override;

protected:
    PanelTextOperator(int id, int serial, operators::TypeId type, Operator* parent,
                      const CommonOpObjs& common, ui::MessageQueue& queue, bool singleLine);

private:
    ui::MessageQueue& queue;
    AttrString* text = nullptr;
    std::unique_ptr<TextUiEventProxy> proxy;
};

/** "panel multi-line text" (186). */
class PanelMultiLineText final : public PanelTextOperator
{
public:
    static constexpr operators::TypeId typeId = 186;

    PanelMultiLineText(int id, int serial, operators::TypeId type, Operator* parent,
                       const CommonOpObjs& common, ui::MessageQueue& queue);
    int accept(OperatorVisitor& visitor) override;
};

/** "panel single-line text" (185). */
class PanelSingleLineText final : public PanelTextOperator
{
public:
    static constexpr operators::TypeId typeId = 185;

    PanelSingleLineText(int id, int serial, operators::TypeId type, Operator* parent,
                        const CommonOpObjs& common, ui::MessageQueue& queue);
    int accept(OperatorVisitor& visitor) override;
};

/** "graph rectangle" (58), drawn inside its graph module, and "panel rectangle" (182), a panel control. */
class UiRect final : public UiOperator
{
public:
    static constexpr operators::TypeId graphTypeId = 58;
    static constexpr operators::TypeId panelTypeId = 182;

    UiRect(int id, int serial, operators::TypeId type, Operator* parent, const CommonOpObjs& common);
    int accept(OperatorVisitor& visitor) override;
};

/**
    "LED" (105): lit while the last value on "on" was truthy; the panel polls
    isLit() on its frame tick. Goes dark when the run-time state is reset.
*/
class LedModule final : public UiOperator
{
public:
    static constexpr operators::TypeId typeId = 105;

    LedModule(int id, int serial, operators::TypeId type, Operator* parent, const CommonOpObjs& common);

    /** Any thread. */
    bool isLit() const noexcept { return lit.load(std::memory_order_relaxed); }

    int accept(OperatorVisitor& visitor) override;
    bool doReceive(int inlet, const vm::Object* received, dataflow::CallState& state) override;
    void resetRunState() override;

private:
    std::atomic<bool> lit{false};
};
