/*
 * Answers Build with its event and an empty output.
 */
#include "VWeco.h"

VWeco::VWeco(TracerControlEvents *control)
    : VirtualTracer(control, "Create virtual Weco tracer ...")
{
}

int VWeco::Build()
{
    Message(51, "Building Weco data...");
    setOutput({});
    return 0;
}
