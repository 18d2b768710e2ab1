/*
 * Copies text attributes and an edit-mode flag into a text widget, and does so again on each
 * change. The base class looks up the watched attributes and does the listening, the two middle
 * classes create the widget and fill its content, and the four leaf classes tie the flag to the
 * rack or dashboard settings. Construction runs in that order and ends with start() in the leaf,
 * after which both listener callbacks lead to the same full refresh().
 */
#include "ui/pages/panel/TextControllers.h"

#include "operators/panel/DecorationOperators.h"
#include "patch/settings/DashboardSettings.h"
#include "patch/settings/RackSettings.h"
#include "values/attributes/ColourProperty.h"
#include "values/attributes/TypedAttributes.h"

namespace panel
{

TextControllerBase::TextControllerBase(const PanelServices& s, Operator& textOp, Broadcaster& settings,
                                       std::function<bool()> editMode, std::vector<const char*> watched)
    : ControllerBase(s, textOp), settings(settings), editMode(std::move(editMode))
{
    // The attributes are only looked up here. Listening waits for start(), because a callback
    // during this constructor would reach refresh() while it is still pure virtual.
    for (auto* name : watched)
        watchedAttributes.push_back(&find<PersistableAttribute>(name));
}

TextControllerBase::~TextControllerBase()
{
    // The settings know this listener only once start() has run, so a derived constructor that
    // threw before it leaves nothing to remove.
    if (!started)
        return;
    settings.removeListener(this);
}

void TextControllerBase::start()
{
    refresh();
    for (auto* a : watchedAttributes)
        relay.add(*a);
    settings.addListener(this);
    started = true;
}

// The name list has to cover each attribute refresh() reads: one left out could change without the
// widget following.
MultiLineTextController::MultiLineTextController(const PanelServices& s, Operator& textOp,
                                                 Broadcaster& settings, std::function<bool()> editMode)
    : TextControllerBase(s, textOp, settings, std::move(editMode),
                         {"text", "fontSize", "fontStyle", "textColour"}),
      widget(own(std::make_unique<MLTextComponent>()))
{
}

void MultiLineTextController::refresh()
{
    MLTextComponent::Content content;
    content.textColour = find<ColourProperty>("textColour").getColour();
    content.fontStyle = find<AttrEnum>("fontStyle").getValue();
    content.fontSize = (float)find<CnAttrDouble>("fontSize").getValue();
    content.text = find<AttrString>("text").getValue();
    content.editMode = inEditMode();
    widget->setContent(content);
}

SingleLineTextController::SingleLineTextController(const PanelServices& s, Operator& textOp,
                                                   Broadcaster& settings, std::function<bool()> editMode)
    : TextControllerBase(s, textOp, settings, std::move(editMode),
                         {"text", "fontSize", "fontStyle", "justification", "textColour"}),
      widget(own(std::make_unique<SLTextComponent>()))
{
}

void SingleLineTextController::refresh()
{
    SLTextComponent::Content content;
    content.text = find<AttrString>("text").getValue();
    content.fontSize = (float)find<CnAttrDouble>("fontSize").getValue();
    content.fontStyle = find<AttrEnum>("fontStyle").getValue();
    content.justification = find<AttrEnum>("justification").getValue();
    content.textColour = find<ColourProperty>("textColour").getColour();
    content.editMode = inEditMode();
    widget->setContent(content);
}

// The lambda keeps a reference to rack and reads it at each refresh, so rack must outlive the
// controller. Only the value 1 counts as edit mode.
GraphTextController::GraphTextController(const PanelServices& s, GraphMultiLineText& textOp,
                                         RackSettings& rack)
    : MultiLineTextController(s, textOp, rack, [&rack] { return rack.getEditMode() == 1; })
{
    // Called here because the base constructors have finished, so the widget that refresh() fills
    // exists.
    start();
}

PanelTextController::PanelTextController(const PanelServices& s, PanelMultiLineText& textOp,
                                         DashboardSettings& dashboard)
    : MultiLineTextController(s, textOp, dashboard, [&dashboard] { return dashboard.getEditMode() == 1; })
{
    start();
}

GraphLabelController::GraphLabelController(const PanelServices& s, GraphSingleLineText& textOp,
                                           RackSettings& rack)
    : SingleLineTextController(s, textOp, rack, [&rack] { return rack.getEditMode() == 1; })
{
    start();
}

PanelLabelController::PanelLabelController(const PanelServices& s, PanelSingleLineText& textOp,
                                           DashboardSettings& dashboard)
    : SingleLineTextController(s, textOp, dashboard, [&dashboard] { return dashboard.getEditMode() == 1; })
{
    start();
}

} // namespace panel
