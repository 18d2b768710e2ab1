#pragma once

#include "values/literals/ValueNode.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vm
{

/** "$n": stands for the value that the placeholder values give for n. */
class VNPlaceholder final : public VNTypedNode
{
public:
    explicit VNPlaceholder(std::int32_t placeholderIndex) noexcept : index(placeholderIndex) {}

    std::int32_t getIndex() const noexcept { return index; }

    bool hasPlaceholders() const override { return true; }
    const Object* instantiate(ObjectFactory& factory, const PlaceholderValues* placeholders) const override;
    std::optional<Tag> staticType(const PlaceholderValues* placeholders) const override;

private:
    std::int32_t index;
};

/** A node whose kind is fixed by the text: its static type is its tag. */
class VNStaticallyTypedNode : public VNTypedNode
{
public:
    std::optional<Tag> staticType(const PlaceholderValues*) const override { return tag; }

protected:
    explicit VNStaticallyTypedNode(Tag t) noexcept : tag(t) {}

private:
    Tag tag;
};

class VNBoolean final : public VNStaticallyTypedNode
{
public:
    explicit VNBoolean(bool v) noexcept : VNStaticallyTypedNode(tagBool), value(v ? 1 : 0) {}

    bool getValue() const noexcept { return value != 0; }
    const Object* instantiate(ObjectFactory& factory, const PlaceholderValues*) const override;

private:
    std::uint8_t value;
};

/** The bytes between the quotes, escapes already applied. */
class VNString final : public VNStaticallyTypedNode
{
public:
    explicit VNString(std::string unescapedBytes) noexcept
        : VNStaticallyTypedNode(tagString), bytes(std::move(unescapedBytes))
    {
    }

    const std::string& getBytes() const noexcept { return bytes; }
    const Object* instantiate(ObjectFactory& factory, const PlaceholderValues*) const override;

private:
    std::string bytes;
};

class VNInteger final : public VNStaticallyTypedNode
{
public:
    explicit VNInteger(std::int64_t v) noexcept : VNStaticallyTypedNode(tagInt), value(v) {}

    std::int64_t getValue() const noexcept { return value; }
    const Object* instantiate(ObjectFactory& factory, const PlaceholderValues*) const override;

private:
    std::int64_t value;
};

class VNDouble final : public VNStaticallyTypedNode
{
public:
    explicit VNDouble(double v) noexcept : VNStaticallyTypedNode(tagFloat), value(v) {}

    double getValue() const noexcept { return value; }
    const Object* instantiate(ObjectFactory& factory, const PlaceholderValues*) const override;

private:
    double value;
};

class VNSignal final : public VNStaticallyTypedNode
{
public:
    VNSignal() noexcept : VNStaticallyTypedNode(tagSignal) {}
    const Object* instantiate(ObjectFactory& factory, const PlaceholderValues*) const override;
};

class VNUndefined final : public VNStaticallyTypedNode
{
public:
    VNUndefined() noexcept : VNStaticallyTypedNode(tagUndefined) {}
    const Object* instantiate(ObjectFactory& factory, const PlaceholderValues*) const override;
};

using LiteralNodeList = std::vector<std::unique_ptr<VNTypedNode>>;

/** "[a, b, ...]": an array. Its type check wants every element whose kind is
    known to be compatible with the first known one (elements are not looked into). */
class VNList final : public VNStaticallyTypedNode
{
public:
    explicit VNList(LiteralNodeList elementNodes) noexcept
        : VNStaticallyTypedNode(tagArray), elements(std::move(elementNodes))
    {
    }

    const LiteralNodeList& getElements() const noexcept { return elements; }

    bool hasPlaceholders() const override;
    const Object* instantiate(ObjectFactory& factory, const PlaceholderValues* placeholders) const override;
    int typeError() const override { return typeErrorWith(nullptr); }
    int typeErrorWith(const PlaceholderValues* placeholders) const override;

private:
    LiteralNodeList elements;
};

/** "(a, b, ...)": a tuple; "(a)" is a tuple of one. */
class VNTuple final : public VNStaticallyTypedNode
{
public:
    explicit VNTuple(LiteralNodeList elementNodes) noexcept
        : VNStaticallyTypedNode(tagTuple), elements(std::move(elementNodes))
    {
    }

    const LiteralNodeList& getElements() const noexcept { return elements; }

    bool hasPlaceholders() const override;
    const Object* instantiate(ObjectFactory& factory, const PlaceholderValues* placeholders) const override;

private:
    LiteralNodeList elements;
};

/** "{k: v, ...}": a map in source order; a repeated key keeps its first place
    and its last value. The type check refuses a key that is a map. */
class VNMap final : public VNStaticallyTypedNode
{
public:
    struct Entry
    {
        std::unique_ptr<VNTypedNode> key;
        std::unique_ptr<VNTypedNode> value;
    };

    using EntryList = std::vector<Entry>;

    explicit VNMap(EntryList entryNodes) noexcept
        : VNStaticallyTypedNode(tagMap), entries(std::move(entryNodes))
    {
    }

    const EntryList& getEntries() const noexcept { return entries; }

    bool hasPlaceholders() const override;
    const Object* instantiate(ObjectFactory& factory, const PlaceholderValues* placeholders) const override;
    int typeError() const override { return typeErrorWith(nullptr); }
    int typeErrorWith(const PlaceholderValues* placeholders) const override;

private:
    EntryList entries;
};

} // namespace vm
