/*
 * Prints a DbEngine by name in GoogleTest messages and runs a TEST_P suite once for each of the
 * two engines, with the engine's name in the test names.
 */
#pragma once

#include "DbProvider.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

// GoogleTest finds this by argument-dependent lookup, so it has to be in DbEngine's namespace.
inline void PrintTo(DbEngine engine, std::ostream *out)
{
    *out << (engine == DbEngine::MySQL ? "MySQL" : "SQLite");
}

// Test suites that run once on SQLite and once on the MariaDB test server.
#define ZK_ON_BOTH_ENGINES(Suite)                                                                                  \
    INSTANTIATE_TEST_SUITE_P(Engines, Suite, ::testing::Values(DbEngine::SQLite, DbEngine::MySQL),                \
                             [](const ::testing::TestParamInfo<DbEngine> &info) {                                 \
                                 return std::string(info.param == DbEngine::MySQL ? "MySQL" : "SQLite");          \
                             })
