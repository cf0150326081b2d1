#pragma once
// Table leases for logic tests: what the command dispatcher takes before a screen opens.
#include <gtest/gtest.h>
#include "data/stores.h"
#include "data/table_lock.h"

namespace kwtest {

inline kw::LeasePtr leaseOf(kw::Stores& s, const QStringList& tables) {
    auto taken = kw::TableLease::acquire(*s.main, *s.lock, tables);
    EXPECT_FALSE(taken.refused()) << taken.message().toStdString();
    return taken.refused() ? nullptr : *taken;
}

} // namespace kwtest
