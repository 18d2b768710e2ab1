#pragma once

#include "patch/operators/Operator.h"

class CnAttrInt;
class HostParameterChanges;

namespace operators
{

/**
    "performance parameter" (288): in each tick after the host changed the
    host parameter numbered "parameter" (0 to 255), sends its value (0 to 1)
    as a float; several changes before a tick send the last one. Without the
    core's record of changes it sends nothing. Audio thread but for
    construction.
*/
class ParameterModule final : public Operator
{
public:
    ParameterModule(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common,
                    const HostParameterChanges* changes);

    void onTick(dataflow::CallState& state) override;

    CnAttrInt& getParameter() const noexcept { return *parameter; }

private:
    const HostParameterChanges* const changes;
    CnAttrInt* parameter = nullptr;
    Outlet* outlet = nullptr;
};

} // namespace operators
