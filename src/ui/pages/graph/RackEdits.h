#pragma once

#include <memory>

class AbstractAction;
class CableComp;
class Rack;

namespace rack::edits
{

/**
    The action that inserts a node where the cable's insertion marker shows:
    between the two route points around it along the drawn path. An automatic
    cable becomes manual through its drawn corners. Null without a marker.
*/
std::shared_ptr<AbstractAction> makeInsertNodeAction(Rack& rack, CableComp& comp);

} // namespace rack::edits
