#pragma once

#include "values/attributes/AttributeWriter.h"

#include <functional>

class RowAttr;
class AttrInt;
class CnAttrInt;

/**
    Writes a row with as many steps as its owner's step-count attribute holds
    when saving (a 16-step pattern stores 16 steps), limited to 0 .. 1024.
    Always active. Both attributes are the owner's and outlive the writer.
*/
class SubRowAttrWriter : public AttributeWriter
{
public:
    SubRowAttrWriter(const RowAttr& row, const AttrInt& stepCount);
    SubRowAttrWriter(const RowAttr& row, const CnAttrInt& stepCount);

    bool isActive(const PersistableAttribute&) const override { return true; }
    void write(const PersistableAttribute& attribute, juce::XmlElement& element) const override;

private:
    const RowAttr& row;
    std::function<int()> stepCount;
};
