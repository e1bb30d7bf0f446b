/*
 * Gives the three interfaces of TestControls.h their ids, kinds and flags, expanding the same
 * member tables again. The definitions stand in a source file of their own because the header is
 * included by several.
 */
#include "TestControls.h"

ZK_COM_DEFINE_INTERFACE(ITestDual, ITESTDUAL_MEMBERS, "{0B6C2E71-4F3A-4D59-8E21-7A9C5D3B1E04}",
                        com::TypeDesc::Kind::Interface, com::TypeDual | com::TypeOleAutomation,
                        "Dispatch-Interface für TestDual")
ZK_COM_DEFINE_INTERFACE(DTestDisp, DTESTDISP_MEMBERS, "{0B6C2E71-4F3A-4D59-8E21-7A9C5D3B1E15}",
                        com::TypeDesc::Kind::DispInterface, 0, "Dispatch interface of the test control")
ZK_COM_DEFINE_INTERFACE(DTestPage, DTESTPAGE_MEMBERS, "{0B6C2E71-4F3A-4D59-8E21-7A9C5D3B1E16}",
                        com::TypeDesc::Kind::DispInterface, com::TypeHidden, "")
