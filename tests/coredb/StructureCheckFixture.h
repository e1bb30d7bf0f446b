#pragma once

#include "DbStructure.h"
#include "DbTestSupport.h"
#include "Init.h"

#include <gtest/gtest.h>

#include <memory>

// The four databases of the structure check, scratch ones of the engine
// the test runs on, with the program folder set to theirs (the check's log
// goes there).
class StructureCheckDatabases : public ::testing::TestWithParam<DbEngine>
{
protected:
    ScratchDatabases scratch{GetParam()};
    std::unique_ptr<DbConnection> orders;
    std::unique_ptr<DbConnection> lensData;
    std::unique_ptr<DbConnection> lens;
    std::unique_ptr<DbConnection> frame;

    void SetUp() override
    {
        Init::ProgramDir = scratch.folder();
        Init::DebugMode = false;
        orders = scratch.open(QStringLiteral("ZK4CONNECT"));
        lensData = scratch.open(QStringLiteral("LENSDATA"));
        lens = scratch.open(QStringLiteral("LENSDATA6"));
        frame = scratch.open(QStringLiteral("LENSDATAKB6"));
    }
    void TearDown() override { Init::ProgramDir.clear(); }

    DbEngine engine() const { return GetParam(); }
    bool check() { return CheckDBStruct(*orders, *lensData, *lens, *frame); }
};
