#pragma once

#include "ui/pages/panel/ControllerBase.h"
#include "ui/pages/sequencer/TableComponent.h"
#include "values/attributes/AttributeRelay.h"
#include "widgets/perframe/PerFrame.h"

class TableOperator;

namespace attr
{
class ArrayAttribute;
}
namespace controller
{
class Range;
}
namespace ui
{
class ViewTransform;
}

namespace panel
{

/**
    The numeric (90) and boolean (99) tables: a TableComponent over "buffer",
    "range", "viewTransform" and the style. Each edit is a performed,
    signalling step that melds with the next within the history's window; a
    scroll or zoom moves this table's view and, when its "group" is not empty,
    that of every table of the same group at the same level, without an undo
    step. The play position is read once per frame. Message thread.
*/
class TableController : public ControllerBase,
                        private AttributeRelay::Listener,
                        private TableComponent::Listener,
                        private PerFrame::Listener
{
public:
    TableController(const PanelServices& services, TableOperator& op);
    ~TableController() override;

    TableComponent& getTable() noexcept { return *table; }

    void onFrame() override;

private:
    void attributeChanged(PersistableAttribute& changed) override;
    void valuesEdited(TableComponent&, const std::map<int, double>& changes) override;
    void viewChanged(TableComponent&, double scale, double position) override;

    void pushRange();
    void pushValues();
    void pushStyle();
    void pushView();

    TableOperator& tableOp;
    TableComponent* table;
    AttributeRelay relay{*this};
    controller::Range& range;
    attr::ArrayAttribute& buffer;
    ui::ViewTransform& view;
};

} // namespace panel
