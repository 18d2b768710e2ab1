#pragma once

#include "sequencers/transforms/Transform.h"
#include "sequencers/transforms/TransformSettingsDialog.h"

/**
    The option panels of the transforms with options, each writing one
    "Options" element: "Value:" (a spinner over the 32-bit integers that keeps
    fractions) for "Set", "Add" and "Multiply", "Amount:" (whole steps, -1024
    to 10924) for the shifts and rolls, and a "Coherent Shuffle" check box.
    Message thread.
*/
namespace transform
{

class NumericPanelFactory : public CreateSettingsDialog
{
public:
    std::unique_ptr<TransformSettingsDialog> make(Transform* transform) const override;
};

/** The shifts' and rolls' "Amount:" panel. */
class AmountPanelFactory : public CreateSettingsDialog
{
public:
    std::unique_ptr<TransformSettingsDialog> make(Transform* transform) const override;
};

class ShufflePanelFactory : public CreateSettingsDialog
{
public:
    std::unique_ptr<TransformSettingsDialog> make(Transform* transform) const override;
};

/** The factory of the panel: the maker that the program installs (setSettingsDialogMaker). */
std::unique_ptr<CreateSettingsDialog> makePanelFactory(SettingsPanel panel);

} // namespace transform
