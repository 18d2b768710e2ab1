#pragma once

namespace presets
{
/** A check that a freshly loaded document hangs together across its sections.
    It repairs nothing and reports no text: the document turns false into its
    invalid-data refusal. Message thread, after every section has loaded.
*/
class PresetValidator
{
public:
    virtual ~PresetValidator() = default;
    virtual bool validate() = 0;
};
} // namespace presets
