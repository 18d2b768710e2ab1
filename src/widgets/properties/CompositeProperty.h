#pragma once

#include "widgets/properties/PropertyEditor.h"
#include "widgets/layout/RowLayout.h"

#include <vector>

/**
    Several rows side by side in one line: the composite owns its child rows
    and lays the first component of each out in a row layout over its editor
    bounds. The children's labels are not drawn and their own resized() is
    not called. Message thread.
*/
class CompositeProperty : public PropertyEditor
{
public:
    CompositeProperty(const juce::String& name, int flags, int preferredWidth, int preferredHeight);
    ~CompositeProperty() override;

    /** Takes ownership of the child and lays its first component out with the given sizing. */
    void addProperty(std::unique_ptr<PropertyEditor> child, const RowLayout::ItemSpec& spec);

    int getNumProperties() const noexcept { return static_cast<int>(children.size()); }
    PropertyEditor* getProperty(int index) const { return children[static_cast<size_t>(index)].get(); }

    /** The sum over the children. */
    int getNumComponents() override;
    /** Walks the children's components in order; null beyond the last. */
    juce::Component* getComponent(int index) override;
    void resized() override;
    void dropPendingInput() override;

private:
    std::vector<std::unique_ptr<PropertyEditor>> children;
    RowLayout layout;
};
