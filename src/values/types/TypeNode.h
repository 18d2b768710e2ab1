#pragma once

#include <memory>
#include <vector>

namespace vm
{

class TypeMatcher;

namespace detail
{

/**
    A node of a parsed type expression. The parser builds the tree; the tree
    then builds the matcher it names and is thrown away. Destroying a node
    destroys its children. Message thread.
*/
class TypeNode
{
public:
    virtual ~TypeNode() = default;

    /** A new matcher for this node and its children. */
    virtual std::unique_ptr<TypeMatcher> createMatcher() const = 0;
};

/** "any", and also an empty expression. */
class TNAny final : public TypeNode
{
public:
    std::unique_ptr<TypeMatcher> createMatcher() const override;
};

class TNAutoBoolean final : public TypeNode
{
public:
    std::unique_ptr<TypeMatcher> createMatcher() const override;
};

class TNNumber final : public TypeNode
{
public:
    std::unique_ptr<TypeMatcher> createMatcher() const override;
};

/** The sign words in front of integer and float. */
enum TypeSign
{
    signPlain = 0,
    signNonNegative = 1,
    signNonPositive = 2,
    signNegative = 3,
    signPositive = 4
};

class TNInt final : public TypeNode
{
public:
    explicit TNInt(int signCode) noexcept : sign(signCode) {}
    std::unique_ptr<TypeMatcher> createMatcher() const override;

private:
    int sign;
};

class TNFloat final : public TypeNode
{
public:
    explicit TNFloat(int signCode) noexcept : sign(signCode) {}
    std::unique_ptr<TypeMatcher> createMatcher() const override;

private:
    int sign;
};

/** One exact kind: 0 undefined, 1 signal, 2 boolean, 3 string, 4 map, 5 tuple
    (the kind numbers of vm::makeTypeMatcher). */
class TNType final : public TypeNode
{
public:
    explicit TNType(int kindCode) noexcept : kind(kindCode) {}
    std::unique_ptr<TypeMatcher> createMatcher() const override;

private:
    int kind;
};

class TNOr final : public TypeNode
{
public:
    TNOr(std::unique_ptr<TypeNode> leftNode, std::unique_ptr<TypeNode> rightNode) noexcept
        : left(std::move(leftNode)), right(std::move(rightNode))
    {
    }

    std::unique_ptr<TypeMatcher> createMatcher() const override;

private:
    std::unique_ptr<TypeNode> left, right;
};

/** An array type; without an element node any array content is accepted. */
class TNArray final : public TypeNode
{
public:
    TNArray(bool allowsEmptyArrays, std::unique_ptr<TypeNode> elementNode) noexcept
        : allowsEmpty(allowsEmptyArrays), element(std::move(elementNode))
    {
    }

    std::unique_ptr<TypeMatcher> createMatcher() const override;

private:
    bool allowsEmpty;
    std::unique_ptr<TypeNode> element;
};

/** A tuple of exactly these element types, in the order they were written. */
class TNTuple final : public TypeNode
{
public:
    explicit TNTuple(std::vector<std::unique_ptr<TypeNode>> elementNodes) noexcept
        : elements(std::move(elementNodes))
    {
    }

    std::unique_ptr<TypeMatcher> createMatcher() const override;

private:
    std::vector<std::unique_ptr<TypeNode>> elements;
};

} // namespace detail
} // namespace vm
