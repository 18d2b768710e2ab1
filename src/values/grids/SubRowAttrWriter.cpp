/*
 * Saves a row through its saveSteps, asking the count attribute for its value at each write, so
 * the length is not fixed when the writer is made.
 */
#include "values/grids/SubRowAttrWriter.h"

#include "values/grids/RowAttr.h"
#include "values/attributes/TypedAttributes.h"

SubRowAttrWriter::SubRowAttrWriter(const RowAttr& r, const AttrInt& count)
    : row(r), stepCount([&count] { return count.getValue(); })
{
}

SubRowAttrWriter::SubRowAttrWriter(const RowAttr& r, const CnAttrInt& count)
    : row(r), stepCount([&count] { return count.getValue(); })
{
}

void SubRowAttrWriter::write(const PersistableAttribute&, juce::XmlElement& element) const
{
    row.saveSteps(element, stepCount());
}
