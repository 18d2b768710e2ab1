#pragma once

class OperatorFactoryImpl;

namespace operators
{

/**
    Installs the creators of the collection, builder, sequence and string
    operators: "remap" (55), "fill array" (162), "set element" (164), "get
    element" (165), "select element" (166), "join" (167), "delete element"
    (168), "insert element" (169), "length" (170), "is member" (206), "build
    array" (208), "unpack tuple" (212), "pair" (216), "unpair" (217), "slice"
    (218), "join at" (220), push, pop, unshift and shift (252 to 255), "pack
    tuple" (256), the two sequences (296, 297), the string operators (304 to
    307), "take elements" (315), "drop elements" (316) and "build map" (317).
    Message thread, once per factory.
*/
void registerCollectionOperators(OperatorFactoryImpl& factory);

} // namespace operators
