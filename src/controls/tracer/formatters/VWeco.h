#pragma once

#include "VirtualTracer.h"

// The Weco output: nothing (BufferLength 0), after its two events.
class VWeco : public VirtualTracer
{
public:
    explicit VWeco(TracerControlEvents *control);
    int Build() override;
};
