/*
 * Saves a grid through its saveSteps with a step count read afresh at each write; a lambda hides
 * which of the two attribute types supplies it.
 */
#include "values/grids/SubGridAttrWriter.h"

#include "values/grids/GridAttr.h"
#include "values/attributes/TypedAttributes.h"

SubGridAttrWriter::SubGridAttrWriter(const GridAttr& g, const AttrInt& count)
    : grid(g), stepCount([&count] { return count.getValue(); })
{
}

SubGridAttrWriter::SubGridAttrWriter(const GridAttr& g, const CnAttrInt& count)
    : grid(g), stepCount([&count] { return count.getValue(); })
{
}

void SubGridAttrWriter::write(const PersistableAttribute&, juce::XmlElement& element) const
{
    grid.saveSteps(element, stepCount());
}
