#pragma once

#include "foundation/notification/Broadcaster.h"
#include "ui/pages/panel/ControllerBase.h"
#include "ui/pages/panel/MLTextComponent.h"
#include "ui/pages/panel/SLTextComponent.h"
#include "values/attributes/AttributeRelay.h"

#include <functional>
#include <vector>

class GraphMultiLineText;
class GraphSingleLineText;
class PanelMultiLineText;
class PanelSingleLineText;
class DashboardSettings;
class RackSettings;

namespace panel
{

/**
    What the text and label controls share: they display the operator's
    "text" in its font and colour, refreshed on every change of a watched
    attribute and every broadcast of the settings whose "EditMode" they
    follow. They commit nothing. Message thread.
*/
class TextControllerBase : public ControllerBase,
                           private AttributeRelay::Listener,
                           private Broadcaster::Listener
{
public:
    ~TextControllerBase() override;

protected:
    TextControllerBase(const PanelServices& services, Operator& op, Broadcaster& settings,
                       std::function<bool()> editMode, std::vector<const char*> watched);

    /** Copies the attributes into the widget. */
    virtual void refresh() = 0;
    bool inEditMode() const { return editMode(); }
    /** Call at the end of the derived constructor: the first refresh, then the watching. */
    void start();

private:
    void attributeChanged(PersistableAttribute&) override { refresh(); }
    void broadcasterChanged(Broadcaster&) override { refresh(); }

    Broadcaster& settings;
    std::function<bool()> editMode;
    AttributeRelay relay{*this};
    std::vector<PersistableAttribute*> watchedAttributes;
    bool started = false;
};

/** A multi-line text: "text", "fontSize", "fontStyle" and "textColour" into an MLTextComponent. */
class MultiLineTextController : public TextControllerBase
{
public:
    MLTextComponent& getText() noexcept { return *widget; }

protected:
    MultiLineTextController(const PanelServices& services, Operator& op, Broadcaster& settings,
                            std::function<bool()> editMode);
    void refresh() override;

private:
    MLTextComponent* widget;
};

/** A label: "text", "fontSize", "fontStyle", "justification" and "textColour" into an SLTextComponent. */
class SingleLineTextController : public TextControllerBase
{
public:
    SLTextComponent& getLabel() noexcept { return *widget; }

protected:
    SingleLineTextController(const PanelServices& services, Operator& op, Broadcaster& settings,
                             std::function<bool()> editMode);
    void refresh() override;

private:
    SLTextComponent* widget;
};

/** The graph multi-line text (38), following the graph's edit mode. */
class GraphTextController : public MultiLineTextController
{
public:
    GraphTextController(const PanelServices& services, GraphMultiLineText& op, RackSettings& rack);
};

/** The panel multi-line text (186), following the panel's edit mode. */
class PanelTextController : public MultiLineTextController
{
public:
    PanelTextController(const PanelServices& services, PanelMultiLineText& op, DashboardSettings& dashboard);
};

/** The graph single-line text (133), following the graph's edit mode. */
class GraphLabelController : public SingleLineTextController
{
public:
    GraphLabelController(const PanelServices& services, GraphSingleLineText& op, RackSettings& rack);
};

/** The panel single-line text (185), following the panel's edit mode. */
class PanelLabelController : public SingleLineTextController
{
public:
    PanelLabelController(const PanelServices& services, PanelSingleLineText& op,
                         DashboardSettings& dashboard);
};

} // namespace panel
