#pragma once

#include "values/heap/Object.h"

#include <memory>
#include <optional>

/*
    Value literals: the text a user types for a constant, a template body with
    numbered placeholders ($0, $1 ...) or an argument's default value.

    vm::parseValue (ValueLiteral.h) turns the text into a tree of literal nodes
    on the message thread. The tree holds no heap values, so it can be checked
    there, handed to the audio thread and instantiated there as often as needed,
    each time making fresh values through the object factory.
*/

namespace vm
{

class ObjectFactory;

/** Supplies the values of placeholders when a literal is instantiated. */
class PlaceholderValues
{
public:
    virtual ~PlaceholderValues() = default;

    /** The value of placeholder `index`; implementations answer a value for
        every index (the undefined constant where they hold none). */
    virtual const Object* get(int index) const = 0;
};

/** The codes of ValueNode::typeError and ValueNode::typeErrorWith. */
enum LiteralTypeError
{
    noTypeError = 0,
    mixedTypesInArray = 1,
    invalidMapKey = 2
};

/** 1 "mixed types in array", 2 "invalid map key"; the empty text for any other
    code. A static text, so the audio thread may report it without allocating. */
const char* typeErrorText(int code) noexcept;

/**
    A node of a literal tree; each node owns its children.

    Checking and instantiation only read the tree, which never changes after
    parsing: the message thread builds and deletes it, the audio thread may
    instantiate it in between.
*/
class ValueNode
{
public:
    ValueNode() = default;
    virtual ~ValueNode() = default;

    ValueNode(const ValueNode&) = delete;
    ValueNode& operator=(const ValueNode&) = delete;

    virtual bool hasPlaceholders() const { return false; }

    /** Makes the value through the factory (audio thread). Placeholders take
        their values from `placeholders`; without them a lone placeholder gives
        null. Throws rt::AllocError when the pool is full. */
    virtual const Object* instantiate(ObjectFactory& factory,
                                      const PlaceholderValues* placeholders) const = 0;

    /** The type check of the outermost container: a LiteralTypeError code. */
    virtual int typeError() const { return noTypeError; }

    /** The same check with placeholders standing for the values they are given. */
    virtual int typeErrorWith(const PlaceholderValues*) const { return noTypeError; }
};

/** A node that may know the kind of the value it makes. */
class VNTypedNode : public ValueNode
{
public:
    /** The tag the value will have, if known without making it. */
    virtual std::optional<Tag> staticType(const PlaceholderValues* placeholders) const = 0;
};

/** The root of a parsed literal: forwards everything to the value it holds. */
class VNExpression final : public ValueNode
{
public:
    explicit VNExpression(std::unique_ptr<VNTypedNode> valueNode) noexcept : value(std::move(valueNode)) {}

    bool hasPlaceholders() const override;
    const Object* instantiate(ObjectFactory& factory, const PlaceholderValues* placeholders) const override;
    int typeError() const override;
    int typeErrorWith(const PlaceholderValues* placeholders) const override;

    /** The value node (null when there is none). */
    const VNTypedNode* getValue() const noexcept { return value.get(); }

private:
    std::unique_ptr<VNTypedNode> value;
};

} // namespace vm
