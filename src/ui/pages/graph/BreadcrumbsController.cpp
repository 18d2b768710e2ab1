/*
 * Walks from the shown level up through the parent ids, turns the walk round and hands it to the
 * bar as crumbs. A change of the settings or of a watched name runs the whole of update() again,
 * while a click is only passed on to the listeners. The settings, patch, bar and operators are
 * held by reference and must outlive their registrations here.
 */
#include "ui/pages/graph/BreadcrumbsController.h"

#include "patch/operators/Operator.h"
#include "patch/settings/RackSettings.h"
#include "values/attributes/AttrString.h"

#include <algorithm>
#include <set>
#include <stdexcept>

RoutingFrame::Toolbar::BreadcrumbsController::NameListener::NameListener(BreadcrumbsController& controller,
                                                                         Operator& watched)
    : owner(controller), op(watched)
{
    if (auto* name = op.getNameAttribute())
    {
        try
        {
            relay.add(*name);
        }
        catch (const std::invalid_argument&)
        {
            // A name that does not announce its changes is shown as it is now.
        }
    }
}

RoutingFrame::Toolbar::BreadcrumbsController::NameListener::~NameListener()
{
    if (auto* name = op.getNameAttribute())
        relay.remove(*name);
}

//==============================================================================
RoutingFrame::Toolbar::BreadcrumbsController::BreadcrumbsController(RackSettings& rackSettings,
                                                                    Patch& thePatch, Breadcrumbs& crumbs)
    : settings(rackSettings), patch(thePatch), bar(crumbs)
{
    update();
    bar.addListener(this);
    settings.addListener(this);
    patch.addOpCollectionListener(this);
}

// The name listeners go last; their destructors still read the operators, so the patch has to be
// alive here.
RoutingFrame::Toolbar::BreadcrumbsController::~BreadcrumbsController()
{
    patch.removeOpCollectionListener(this);
    settings.removeListener(this);
    bar.removeListener(this);
    nameListeners.clear();
}

// With level 7 inside macro 3 inside the root, the walk collects 7, 3, root and is reversed to
// root, 3, 7. At level 0 the bar gets an empty path.
void RoutingFrame::Toolbar::BreadcrumbsController::update()
{
    nameListeners.clear();
    std::vector<Breadcrumbs::Crumb> path;
    int level = settings.getLayer();
    if (level != 0)
    {
        // A parent chain of a damaged document may name a missing id or run in a circle: the walk stops
        // there, and never takes more steps than there are operators.
        std::set<int> seen;
        const auto limit = patch.getAllOperators().size();
        while (level != 0 && seen.size() <= limit && seen.insert(level).second)
        {
            auto* op = patch.findOperator(level);
            if (op == nullptr)
                break;
            path.push_back({op->getName(), level});
            if (nameListeners.count(op) == 0)
                nameListeners.emplace(op, std::make_unique<NameListener>(*this, *op));
            level = op->getParentId();
        }
        // Added even when the walk broke off early, so a way back to the root remains.
        path.push_back({"root", 0});
        std::reverse(path.begin(), path.end());
    }
    bar.setPath(std::move(path));
}

void RoutingFrame::Toolbar::BreadcrumbsController::crumbClicked(Breadcrumbs*, int id)
{
    listeners.call([id](BreadcrumbListener& listener) { listener.crumbChosen(id); });
}

// Any settings change rebuilds the path, not just one of the layer.
void RoutingFrame::Toolbar::BreadcrumbsController::broadcasterChanged(Broadcaster& source)
{
    if (&source == &settings)
        update();
}

// NameListener's destructor uses the operator, so the entry must go while the operator still
// exists. The crumb itself stays until the next update().
void RoutingFrame::Toolbar::BreadcrumbsController::operatorRemoved(Operator* op)
{
    nameListeners.erase(op);
}
