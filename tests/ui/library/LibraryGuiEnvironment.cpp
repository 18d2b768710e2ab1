#include "ui/library/LibraryGuiImpl.h"

#include <gtest/gtest.h>

namespace
{
// The library's items, alerts and export dialog look as they do in the program: its GUI is in before
// any test shows them.
class LibraryGuiEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { library::LibraryGuiImpl::install(); }
};

[[maybe_unused]] auto* const libraryGuiEnvironment =
    ::testing::AddGlobalTestEnvironment(new LibraryGuiEnvironment);
} // namespace
