#include "values/heap/ContainerMarking.h"

#include "values/heap/ElementListObj.h"
#include "values/heap/MapObj.h"

namespace vm
{

namespace
{
bool isContainer(const Object& value) noexcept
{
    const auto tag = value.getTag();
    return tag == tagTuple || tag == tagArray || tag == tagMap;
}
} // namespace

class ContainerMarking::Walk
{
public:
    explicit Walk(bool m) noexcept : mark(m) {}

    void run(const Object& first) noexcept
    {
        pending[count++] = &first;

        while (count > 0)
        {
            const auto& container = *pending[--count];

            if (container.getTag() == tagMap)
            {
                for (auto* e = static_cast<const MapObj&>(container).getFirstEntry(); e != nullptr;
                     e = e->next)
                {
                    visit(e->key);
                    visit(e->value);
                }
            }
            else
            {
                auto& list = static_cast<const ElementListObj&>(container);

                for (int i = 0; i < list.getCount(); ++i)
                    visit(list.get(i));
            }
        }
    }

private:
    void visit(const Object* value) noexcept
    {
        if (value == nullptr)
            return;

        // Anything that is not a container holds no values (or marks what it holds itself);
        // a container found with the stack full is walked by a nested walk of its own.
        if (!isContainer(*value) || count == pendingLimit)
            value->setMarked(mark);
        else if (setMark(*value, mark))
            pending[count++] = value;
    }

    const bool mark;
    const Object* pending[pendingLimit];
    int count = 0;
};

void ContainerMarking::markContents(const Object& container, bool mark) noexcept
{
    Walk(mark).run(container);
}

} // namespace vm
