#include "host/lan/budget_corps.hpp"

#include <gtest/gtest.h>

#include <string>

namespace fieldleaf::test {
namespace {

constexpr std::size_t kMo = 1024 * 1024;

TEST(BudgetCorps, LargeBodiesKeepTheirTurnSmallOnesPass) {
    BudgetCorps budget(100 * kMo);
    std::string servis;
    const auto demander = [&](std::size_t octets, char nom) {
        return budget.demander(octets, [&servis, nom] { servis += nom; });
    };
    EXPECT_EQ(demander(60 * kMo, 'a'), 0u);
    const auto b = demander(50 * kMo, 'b');
    EXPECT_NE(b, 0u);
    // Would fit, but must not pass b.
    EXPECT_NE(demander(30 * kMo, 'c'), 0u);
    // Small: passes.
    EXPECT_EQ(demander(kMo / 2, 's'), 0u);
    EXPECT_EQ(budget.pris(), 60 * kMo + kMo / 2);

    budget.rendre(60 * kMo);
    EXPECT_EQ(servis, "bc");
    EXPECT_EQ(budget.pris(), 80 * kMo + kMo / 2);
    EXPECT_EQ(budget.enAttente(), 0u);

    // A waiter that leaves lets the next one in.
    const auto d = demander(90 * kMo, 'd');
    const auto e = demander(10 * kMo, 'e');
    EXPECT_NE(d, 0u);
    EXPECT_NE(e, 0u);
    budget.abandonner(d);
    EXPECT_EQ(servis, "bce");
    budget.abandonner(d);  // already gone: nothing
    EXPECT_EQ(budget.pris(), 90 * kMo + kMo / 2);

    // Never more than the whole.
    budget.rendre(1000 * kMo);
    EXPECT_EQ(budget.pris(), 0u);
    EXPECT_EQ(demander(1000 * kMo, 'f'), 0u);
    EXPECT_EQ(budget.pris(), 100 * kMo);
}

}  // namespace
}  // namespace fieldleaf::test
