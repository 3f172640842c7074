#include "server/storage/Id.h"

#include <QHash>
#include <QVariant>
#include <gtest/gtest.h>
#include <type_traits>

using brivo::server::Id;

namespace {

// An id leaves as its whole 64 bits only: no cast, implicit or explicit, cuts it to a smaller number.
template <typename T>
concept CastsTo = requires(Id id) {
    static_cast<T>(id);
};
static_assert(!CastsTo<int>);
static_assert(!CastsTo<qint32>);
static_assert(!CastsTo<quint32>);
static_assert(!CastsTo<qint64>);
static_assert(!CastsTo<double>);
static_assert(!std::is_convertible_v<Id, int>);
static_assert(std::is_convertible_v<int, Id>);
static_assert(!std::is_convertible_v<double, Id>); // a fraction is no id

TEST(Id, CarriesItsWhole64BitsIntoVariantsHashesAndNumbers) {
    const Id big{(qint64{1} << 40) + 5};
    const Id low{5}; // the same low 32 bits
    EXPECT_NE(big, low);
    EXPECT_LT(low, big);
    EXPECT_EQ(QVariant(big).toLongLong(), big.value());
    EXPECT_EQ(static_cast<qint64>(big.toDouble()), big.value());
    QHash<Id, int> byId{{big, 1}, {low, 2}};
    EXPECT_EQ(byId.value(big), 1);
    EXPECT_EQ(byId.value(low), 2);
    EXPECT_FALSE(Id{});
    EXPECT_TRUE(big);
}

} // namespace
