#pragma once

#include "values/attributes/AttributeWriter.h"

#include <functional>

class GridAttr;
class AttrInt;
class CnAttrInt;

/**
    Writes a grid with as many steps as its owner's step-count attribute holds
    when saving, limited to 0 .. 1024. Always active. Both attributes are the
    owner's and outlive the writer.
*/
class SubGridAttrWriter : public AttributeWriter
{
public:
    SubGridAttrWriter(const GridAttr& grid, const AttrInt& stepCount);
    SubGridAttrWriter(const GridAttr& grid, const CnAttrInt& stepCount);

    bool isActive(const PersistableAttribute&) const override { return true; }
    void write(const PersistableAttribute& attribute, juce::XmlElement& element) const override;

private:
    const GridAttr& grid;
    std::function<int()> stepCount;
};
