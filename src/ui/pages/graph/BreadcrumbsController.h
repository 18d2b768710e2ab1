#pragma once

#include "foundation/notification/Broadcaster.h"
#include "foundation/notification/ListenerList.h"
#include "patch/Patch.h"
#include "ui/pages/graph/RoutingToolbar.h"
#include "values/attributes/AttributeRelay.h"
#include "widgets/controls/Breadcrumbs.h"

#include <map>
#include <memory>

class RackSettings;

/**
    Keeps the breadcrumb bar on the path from the patch root to the shown
    level: nothing at the root, else "root" and the macros down to the shown
    one, each crumb named after its macro and renamed with it. The walk up the
    parents stops at an id the patch does not hold or at a macro met before,
    and never takes more steps than the patch has operators, so a damaged
    document shows the crumbs found. Message thread.
*/
class RoutingFrame::Toolbar::BreadcrumbsController : public Breadcrumbs::Listener,
                                                     public Broadcaster::Listener,
                                                     public Patch::OpCollectionListener
{
public:
    BreadcrumbsController(RackSettings& settings, Patch& patch, Breadcrumbs& bar);
    ~BreadcrumbsController() override;

    void addListener(BreadcrumbListener* listener) { listeners.add(listener); }
    void removeListener(BreadcrumbListener* listener) { listeners.remove(listener); }

    /** Rebuilds the path from "Layer". */
    void update();
    /** The macros whose names the crumbs follow. */
    size_t getWatchedCount() const noexcept { return nameListeners.size(); }

    void crumbClicked(Breadcrumbs* bar, int id) override;
    void broadcasterChanged(Broadcaster& source) override;
    void operatorRemoved(Operator* op) override;

private:
    class NameListener : public AttributeRelay::Listener
    {
    public:
        NameListener(BreadcrumbsController& owner, Operator& op);
        ~NameListener() override;
        void attributeChanged(PersistableAttribute&) override { owner.update(); }

    private:
        BreadcrumbsController& owner;
        Operator& op;
        AttributeRelay relay{*this};
    };

    RackSettings& settings;
    Patch& patch;
    Breadcrumbs& bar;
    std::map<Operator*, std::unique_ptr<NameListener>> nameListeners;
    ListenerList<BreadcrumbListener> listeners;
};
